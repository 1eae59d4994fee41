import { useShellStore } from '../stores/shellStore';
import type { Action } from './action';
import { exportCanvas } from './exportCanvas';
import { exportCollage } from './exportCollage';

/** The export of the current mode: the collage in collage mode, else the open image's canvas. */
export const exportCurrent: Action = {
  name: 'exportCurrent',
  run: () => (useShellStore.getState().appMode === 'collage' ? exportCollage() : exportCanvas()),
};
