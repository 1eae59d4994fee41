// A newly opened image (not one restored from the strip's cache) gets its canvas: the size it
// was made for when the collage maker wrote it, else the standard size that fits it best. The
// page chooses this itself: no undo step and no save of its own.

import type { ImageInfo } from '../core/types';
import { withOrderSize, withStandardSize } from '../settings/imageFit';
import { useImageStore } from '../stores/imageStore';
import { useJobStore } from '../stores/jobStore';
import { usePreferencesStore } from '../stores/preferencesStore';
import { useShellStore } from '../stores/shellStore';
import { withoutSaving } from '../saving/settingsSave';

export function applyFreshImage(info: ImageInfo): void {
  if (useShellStore.getState().appMode === 'collage') return;
  const s = useJobStore.getState().settings;
  const fitted = withOrderSize(s, info) ?? withStandardSize(s, info, usePreferencesStore.getState().units);
  if (fitted) withoutSaving(() => useJobStore.getState().change(fitted));
}

export function watchFreshImages(): () => void {
  return useImageStore.subscribe((s, prev) => {
    if (s.info && s.isFreshLoad && (s.info !== prev.info || !prev.isFreshLoad)) applyFreshImage(s.info);
  });
}
