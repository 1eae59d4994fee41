// Switching the working mode: each mode keeps its own wrap method, multi-panel follows the
// mode, and an empty collage starts from the 2 × 2 grid.

import { isWrapMethod } from '../core/records';
import type { AppMode } from '../core/types';
import { useCanvasStore } from '../stores/canvasStore';
import { useCollageStore } from '../stores/collageStore';
import { publishAppMode } from './globals';
import { useShellStore } from './shellStore';

export const DEFAULT_COLLAGE_TEMPLATE = 'grid-2x2';

export function setAppMode(target: AppMode): void {
  const canvas = useCanvasStore.getState();
  const leaving = useShellStore.getState().appMode;
  const modeWrapMethods = { ...canvas.modeWrapMethods, [leaving]: canvas.config.wrapMethod };
  const targetWrap = modeWrapMethods[target];
  canvas.setModeWrapMethods(modeWrapMethods);
  // The map comes back from the settings file as stored; only a valid method is taken over.
  if (isWrapMethod(targetWrap)) canvas.setWrapMethod(targetWrap);

  useShellStore.getState().setMode(target);
  // Stores read the mode through the page global; publish it now rather than at the next render.
  publishAppMode(target, setAppMode);
  useCanvasStore.getState().setMultiPanelEnabled(target === 'multipanel');

  if (target === 'collage') {
    const collage = useCollageStore.getState();
    if (collage.items.length === 0) {
      const template = collage.templates.find((t) => t.id === DEFAULT_COLLAGE_TEMPLATE) ?? collage.templates[0];
      if (template) collage.applyTemplate(template);
    }
  }
}
