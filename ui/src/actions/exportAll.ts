// The batch export of the strip (or of the chosen images, in the order chosen): one job per
// image, the markers, label and logo of the job for all of them.

import * as core from '../core/commands';
import { report } from '../core/request';
import type { BatchJob, BatchResult, CanvasConfig, ExportFormat, PrintOrientation } from '../core/types';
import { useFilmstripStore } from '../stores/filmstripStore';
import { useJobStore } from '../stores/jobStore';
import { usePreferencesStore } from '../stores/preferencesStore';
import { snapshotActiveSettings } from './stripEntry';

/** How a batch ended, for the export panel's message; null when there was nothing to export. */
export type BatchOutcome = { status: 'done'; result: BatchResult } | { status: 'failed'; error: unknown } | null;

export async function exportAll(
  outputDir: string,
  config: CanvasConfig,
  format: ExportFormat = 'tiff',
  orientations?: (PrintOrientation | null)[],
  ids?: string[],
  configs?: (CanvasConfig | null)[],
): Promise<BatchOutcome> {
  const strip = useFilmstripStore.getState();
  if (strip.images.length === 0) return null;
  // Only images still in the strip: a removed one is skipped, never exported from its old path.
  const byId = new Map(strip.images.map((image) => [image.id, image]));
  // An orientation or config given for an id stays with that id when others are skipped.
  const chosen = ids
    ? ids.flatMap((id, i) => {
        const image = byId.get(id);
        return image ? [{ image, i }] : [];
      })
    : strip.images.map((image, i) => ({ image, i }));
  if (chosen.length === 0) return null;
  strip.setExportingAll(true);
  try {
    snapshotActiveSettings();
    const s = useJobStore.getState().settings;
    const jobs: BatchJob[] = chosen.map(({ image, i }) => ({
      inputPath: image.path,
      outputDir,
      orientation: orientations?.[i] ?? null,
      config: configs?.[i] ?? null,
    }));
    const result = await core.batchProcess({
      jobs,
      config,
      exportConfig: {
        format,
        jpegQuality: 98,
        includeMarkers: true,
        tiffCompression: usePreferencesStore.getState().tiffCompression,
      },
      markerConfig: s.markerConfig,
      feather: s.feather,
      edgeLabelConfig: s.edgeLabelConfig,
      logoProfile: s.selectedLogoProfile,
    });
    if (result.failed > 0) console.error('Some exports failed:', result.errors);
    return { status: 'done', result };
  } catch (error) {
    report('batch', 'Batch export failed:', error);
    return { status: 'failed', error };
  } finally {
    useFilmstripStore.getState().setExportingAll(false);
  }
}
