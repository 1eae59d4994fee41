import { redo as redoStep } from '../history/undo';
import type { Action } from './action';

export const redo: Action = {
  name: 'redo',
  run: redoStep,
};
