// The page's own keyboard shortcuts (Mod = Ctrl or Meta). They act while an input has the focus
// too; keys are compared case-insensitively, so Shift+Mod+Z, which reports "Z", is redo.

import type { Action } from '../actions/action';
import { exportCurrent } from '../actions/exportCurrent';
import { openImages } from '../actions/openImages';
import { redo } from '../actions/redo';
import { modeCollage, modeMultipanel, modeSingle } from '../actions/switchMode';
import { toggleFullscreen } from '../actions/toggleFullscreen';
import { toggleSidebar } from '../actions/toggleSidebar';
import { undo } from '../actions/undo';
import { viewAssembly } from '../actions/viewAssembly';
import { viewPrint } from '../actions/viewPrint';
import { viewSource } from '../actions/viewSource';

export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
}

const WITHOUT_SHIFT: Record<string, Action> = {
  '1': modeSingle,
  '2': modeMultipanel,
  '3': modeCollage,
  b: toggleSidebar,
  o: openImages,
  e: exportCurrent,
  z: undo,
  '8': viewSource,
  '9': viewPrint,
  '0': viewAssembly,
};

/** The action a key press asks for, or nothing. */
export function shortcutAction(press: KeyPress): Action | undefined {
  if (!press.ctrlKey && !press.metaKey) return undefined;
  const key = press.key.toLowerCase();
  if (press.shiftKey) {
    if (key === 'z') return redo;
    if (key === 'f') return toggleFullscreen;
    return undefined;
  }
  return Object.hasOwn(WITHOUT_SHIFT, key) ? WITHOUT_SHIFT[key] : undefined;
}

export function handleShortcut(event: KeyboardEvent): void {
  const action = shortcutAction(event);
  if (!action) return;
  event.preventDefault();
  void action.run();
}
