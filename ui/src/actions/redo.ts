// Redo, from the menu, its shortcut or a button; the text field's own while one has the focus
// (see undo.ts).

import { redo as redoStep } from '../history/undo';
import { editsText } from '../shell/textFields';
import type { Action } from './action';

export const redo: Action = {
  name: 'redo',
  run: () => {
    if (editsText(document.activeElement)) document.execCommand('redo');
    else redoStep();
  },
};
