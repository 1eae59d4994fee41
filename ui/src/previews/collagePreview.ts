// The collage print preview: the frames with their pictures from the image strip.

import * as core from '../core/commands';
import { request } from '../core/request';
import type { CollageConfig } from '../core/types';
import { collageExportConfig } from '../export/exportArgs';
import { useCollageStore } from '../stores/collageStore';
import { useFilmstripStore } from '../stores/filmstripStore';
import { useJobStore } from '../stores/jobStore';

/** The collage as the core takes it: each frame's picture by path, with its preview. */
export function collageConfig(): CollageConfig {
  const state = useCollageStore.getState();
  const images = useFilmstripStore.getState().images;
  const previewOf = (id: string | null) => images.find((image) => image.id === id)?.sourcePreviewUrl ?? null;
  const base = collageExportConfig(state, images);
  return {
    ...base,
    items: base.items.map(({ id, imagePath, ...rest }, i) => ({
      id,
      imagePath,
      sourcePreview: previewOf(state.items[i].imageId),
      ...rest,
    })),
  };
}

export async function refreshCollagePreview(): Promise<void> {
  const config = collageConfig();
  const s = useJobStore.getState().settings;
  const collage = useCollageStore.getState();
  collage.setPreviewLoading(true);
  const answer = await request(
    'collagePreview',
    () =>
      core.prepareCollagePreview({
        collageConfig: config,
        canvasConfig: s.config,
        markerConfig: s.markerConfig,
        edgeLabelConfig: s.edgeLabelConfig,
        logoProfile: s.selectedLogoProfile,
      }),
    { log: 'Collage preview failed:' },
  );
  if (answer.status === 'done') useCollageStore.getState().setPreview(answer.value.previewDataUrl, false);
  else if (answer.status === 'failed') useCollageStore.getState().setPreviewLoading(false);
}
