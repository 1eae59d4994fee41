import { useShellStore } from '../stores/shellStore';
import type { Action } from './action';
import { setCollageViewMode } from './collage';
import { setViewMode } from './viewMode';

/** The source view, or the collage editor in collage mode. */
export const viewSource: Action = {
  name: 'viewSource',
  run() {
    if (useShellStore.getState().appMode === 'collage') setCollageViewMode('editor');
    else setViewMode('source');
  },
};
