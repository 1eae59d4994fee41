import { currentAppMode } from '../shell/globals';
import { useCanvasStore } from '../stores/canvasStore';
import { useCollageStore } from '../stores/collageStore';
import type { Action } from './action';

/** The source view, or the collage editor in collage mode. */
export const viewSource: Action = {
  name: 'viewSource',
  run() {
    if (currentAppMode() === 'collage') useCollageStore.getState().setCollageViewMode('editor');
    else useCanvasStore.getState().setViewMode('source');
  },
};
