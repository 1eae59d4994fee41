// Undo, from the menu, its shortcut or a button. While a text field has the focus the step is
// the field's own typing, never a canvas setting out of sight (the web view leaves a field's
// undo to the program that shows it).

import { undo as undoStep } from '../history/undo';
import { editsText } from '../shell/textFields';
import type { Action } from './action';

export const undo: Action = {
  name: 'undo',
  run: () => {
    if (editsText(document.activeElement)) document.execCommand('undo');
    else undoStep();
  },
};
