import { useShellStore } from '../stores/shellStore';
import type { Action } from './action';
import { setCollageViewMode } from './collage';
import { setViewMode } from './viewMode';

/** The print preview, or the collage print preview in collage mode. */
export const viewPrint: Action = {
  name: 'viewPrint',
  run() {
    if (useShellStore.getState().appMode === 'collage') setCollageViewMode('preview');
    else setViewMode('print');
  },
};
