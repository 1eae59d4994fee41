// The export of the collage into a file chosen in the save dialog.

import * as core from '../core/commands';
import { platform } from '../core/platform';
import { errorText } from '../format/errorText';
import { exportCollageArgs } from '../export/exportArgs';
import { collageFileName, collageStartFolder, exportFilters } from '../export/exportFiles';
import { resolveOrientation } from '../export/resolveOrientation';
import { pathInFolder } from '../geometry/files';
import { useCollageStore } from '../stores/collageStore';
import { useExportStore } from '../stores/exportStore';
import { useFilmstripStore } from '../stores/filmstripStore';
import { choosePath, currentJob, exportChoices, orientationContext, prepareExport } from './exportJob';

export function exportCollage(): Promise<void> {
  return prepareExport(async () => {
    const face = useCollageStore.getState();
    if (face.items.length === 0) return;
    const images = useFilmstripStore.getState().images;
    const job = currentJob();
    const choices = exportChoices();
    const store = useExportStore.getState();
    const fail = (error: unknown) => {
      // The collage export has no cancel: its marker is a failure like any other.
      console.error('Collage export failed:', error);
      useExportStore.getState().set({ message: { kind: 'failed', error: errorText(error) } });
    };
    const outputPath = await choosePath(
      () =>
        platform().saveDialog({
          defaultPath: pathInFolder(collageStartFolder(face, images), collageFileName(job.config, choices.format)),
          filters: exportFilters(choices.format),
        }),
      'Collage export failed:',
    );
    if (!outputPath) return;
    const orientation = await resolveOrientation(orientationContext(job.config));
    if (orientation === 'cancelled') return;

    store.set({ collageExporting: true, collageResult: null, result: null, message: null });
    try {
      const collageResult = await core.exportCollage(
        exportCollageArgs(face, images, job, choices, outputPath, orientation),
      );
      useExportStore.getState().set({ collageResult });
    } catch (error) {
      fail(error);
    } finally {
      useExportStore.getState().set({ collageExporting: false, exportProgress: null });
    }
  });
}
