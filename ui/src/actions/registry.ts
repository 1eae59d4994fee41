// Which action each id of the native menu's "menu-action" event runs. Unknown ids do nothing.

import { INCH_GRID_SIZES, METRIC_GRID_SIZES } from '../collage/gridSizes';
import type { Action } from './action';
import { clearAll } from './clearAll';
import { exportCurrent } from './exportCurrent';
import { gridSizeAction } from './gridSize';
import { snapEdges, snapGrid, toggleGrid } from './gridToggles';
import { openAbout, openSettings } from './openDialogs';
import { openImages } from './openImages';
import { redo } from './redo';
import { removeImage } from './removeImage';
import { modeCollage, modeMultipanel, modeSingle } from './switchMode';
import { toggleSidebar } from './toggleSidebar';
import { undo } from './undo';
import { viewAssembly } from './viewAssembly';
import { viewPrint } from './viewPrint';
import { viewSource } from './viewSource';

// The window serves its own fullscreen item; the page only receives the id.
const nothing: Action = { name: 'nothing', run: () => {} };

export const MENU_ACTIONS: Readonly<Record<string, Action>> = {
  about: openAbout,
  settings: openSettings,
  open_image: openImages,
  remove_image: removeImage,
  clear_all: clearAll,
  export: exportCurrent,
  toggle_sidebar: toggleSidebar,
  undo,
  redo,
  mode_single: modeSingle,
  mode_multipanel: modeMultipanel,
  mode_collage: modeCollage,
  view_source: viewSource,
  view_print: viewPrint,
  view_assembly: viewAssembly,
  fullscreen: nothing,
  toggle_grid: toggleGrid,
  snap_grid: snapGrid,
  snap_edges: snapEdges,
  ...Object.fromEntries(
    Object.entries({ ...METRIC_GRID_SIZES, ...INCH_GRID_SIZES }).map(([id, mm]) => [id, gridSizeAction(id, mm)]),
  ),
};

export function runMenuAction(id: unknown): void {
  if (typeof id !== 'string' || !Object.hasOwn(MENU_ACTIONS, id)) return;
  void MENU_ACTIONS[id].run();
}
