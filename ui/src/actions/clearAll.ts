import { useFilmstripStore } from '../stores/filmstripStore';
import type { Action } from './action';

export const clearAll: Action = {
  name: 'clearAll',
  run: () => useFilmstripStore.getState().clearAll(),
};
