import { undo as undoStep } from '../history/undo';
import type { Action } from './action';

export const undo: Action = {
  name: 'undo',
  run: undoStep,
};
