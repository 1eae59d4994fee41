import { currentAppMode } from '../shell/globals';
import { useCanvasStore } from '../stores/canvasStore';
import { useCollageStore } from '../stores/collageStore';
import type { Action } from './action';

/** The print preview, or the collage print preview in collage mode. */
export const viewPrint: Action = {
  name: 'viewPrint',
  run() {
    if (currentAppMode() === 'collage') useCollageStore.getState().setCollageViewMode('preview');
    else useCanvasStore.getState().setViewMode('print');
  },
};
