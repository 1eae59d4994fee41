// The batch export of the strip: the selected images (or all) into a folder chosen in the folder
// dialog, each with its own canvas and orientation on the roll.

import i18next from 'i18next';
import { platform } from '../core/platform';
import { errorText } from '../format/errorText';
import { batchConfigOf, batchImages, batchStartFolder } from '../export/exportFiles';
import { resolveBatchOrientations } from '../export/resolveOrientation';
import { pathsOf } from '../geometry/files';
import { printFileSize } from '../geometry/orientation';
import { useExportStore, type ExportMessage } from '../stores/exportStore';
import { useFilmstripStore } from '../stores/filmstripStore';
import { usePreferencesStore } from '../stores/preferencesStore';
import { exportAll, type BatchOutcome } from './exportAll';
import { currentCalibrationProfile } from '../selectors/calibration';
import { currentJob, currentRollWidth, prepareExport, settleCancelling } from './exportJob';
import { askOrientation } from './orientationDialog';
import { printSettingsOf, snapshotActiveSettings } from './stripEntry';

function outcomeMessage(outcome: BatchOutcome): ExportMessage | null {
  if (!outcome) return null;
  if (outcome.status === 'failed') return { kind: 'failed', error: errorText(outcome.error) };
  const { result } = outcome;
  if (result.cancelled) return { kind: 'cancelled' };
  return {
    kind: 'batch',
    succeeded: result.succeeded,
    total: result.total,
    failed: result.failed,
    errors: result.errors,
  };
}

export function exportBatch(): Promise<void> {
  return prepareExport(async () => {
    let batch: Parameters<typeof exportAll> | null = null;
    try {
      const before = useFilmstripStore.getState();
      const answer = await platform().openDialog({
        directory: true,
        multiple: false,
        title: i18next.t('batch.outputDir'),
        defaultPath: batchStartFolder(before.images, before.selectedIds) ?? undefined,
      });
      const outputDir = pathsOf(answer)[0];
      if (!outputDir) return;

      snapshotActiveSettings();
      // Read again after the dialog: only images still in the strip are exported.
      const strip = useFilmstripStore.getState();
      const images = batchImages(strip.images, strip.selectedIds);
      if (images.length === 0) return;
      const config = currentJob().config;
      // Each image prints, and is judged on the roll, with the canvas it shows: its own once loaded,
      // else the current one.
      const configs = images.map((image) => batchConfigOf({ ...image, settings: printSettingsOf(image) }));
      const items = images.map((image, index) => ({
        ...printFileSize(configs[index] ?? config),
        fileName: image.fileName,
        thumbnailUrl: image.thumbnailUrl,
      }));
      const orientations = await resolveBatchOrientations(
        { profile: currentCalibrationProfile(), rollWidthMm: currentRollWidth(), ask: askOrientation },
        items,
      );
      if (orientations === 'cancelled') return;
      batch = [
        outputDir,
        config,
        usePreferencesStore.getState().exportFormat,
        orientations,
        images.map((image) => image.id),
        configs,
      ];
    } catch (error) {
      console.error('Batch export dialog failed:', error);
      useExportStore.getState().set({ message: { kind: 'failed', error: errorText(error) } });
      return;
    }
    useExportStore.getState().set({ batchProgress: null, result: null, collageResult: null, message: null });
    const outcome = await exportAll(...batch);
    useExportStore.getState().set({ batchProgress: null, message: outcomeMessage(outcome) });
    settleCancelling();
  });
}
