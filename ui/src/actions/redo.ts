import { useHistoryStore } from '../stores/historyStore';
import type { Action } from './action';

export const redo: Action = {
  name: 'redo',
  run: () => useHistoryStore.getState().redo(),
};
