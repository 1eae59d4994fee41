import { useHistoryStore } from '../stores/historyStore';
import type { Action } from './action';

export const undo: Action = {
  name: 'undo',
  run: () => useHistoryStore.getState().undo(),
};
