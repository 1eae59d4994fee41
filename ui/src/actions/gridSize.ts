import { GRID_SIZE_IDS } from '../collage/gridSizes';
import { syncMenuCheck } from '../core/commands';
import { useCollageStore } from '../stores/collageStore';
import type { Action } from './action';

/** Checks the chosen grid-size item only; the menu keeps no exclusivity itself. */
export function checkGridSizeItem(chosen: string): void {
  for (const id of GRID_SIZE_IDS) syncMenuCheck(id, id === chosen).catch(() => {});
}

export function gridSizeAction(id: string, mm: number): Action {
  return {
    name: id,
    run() {
      useCollageStore.getState().setGridSize(mm);
      checkGridSizeItem(id);
    },
  };
}
