// The single-canvas export of the open image: a file chosen in the save dialog, the orientation on
// the roll, then the core's export with its progress; the result or what went wrong in the panel.

import * as core from '../core/commands';
import { platform } from '../core/platform';
import { exportCanvasArgs } from '../export/exportArgs';
import { canvasFileName, exportFilters } from '../export/exportFiles';
import { resolveOrientation } from '../export/resolveOrientation';
import { folderOf, pathInFolder } from '../geometry/files';
import { useExportStore } from '../stores/exportStore';
import { useImageStore } from '../stores/imageStore';
import { choosePath, currentJob, exportChoices, orientationContext, prepareExport, runCancellable } from './exportJob';

export function exportCanvas(): Promise<void> {
  return prepareExport(async () => {
    const info = useImageStore.getState().info;
    if (!info) return;
    const job = currentJob();
    const choices = exportChoices();
    const outputPath = await choosePath(
      () =>
        platform().saveDialog({
          defaultPath: pathInFolder(folderOf(info.path), canvasFileName(info.fileName, job.config, choices.format)),
          filters: exportFilters(choices.format),
        }),
      'Export failed:',
    );
    if (!outputPath) return;
    const orientation = await resolveOrientation(orientationContext(job.config));
    if (orientation === 'cancelled') return;

    const result = await runCancellable('single', 'Export failed:', () =>
      core.exportCanvas(exportCanvasArgs(info.path, outputPath, job, choices, orientation)),
    );
    if (result) useExportStore.getState().set({ result });
  });
}
