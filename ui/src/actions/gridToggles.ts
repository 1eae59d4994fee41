import { useCollageStore } from '../stores/collageStore';
import type { Action } from './action';

export const toggleGrid: Action = {
  name: 'toggleGrid',
  run: () => useCollageStore.getState().setGridEnabled(!useCollageStore.getState().gridEnabled),
};

export const snapGrid: Action = {
  name: 'snapGrid',
  run: () => useCollageStore.getState().setSnapToGrid(!useCollageStore.getState().snapToGrid),
};

export const snapEdges: Action = {
  name: 'snapEdges',
  run: () => useCollageStore.getState().setSnapToEdges(!useCollageStore.getState().snapToEdges),
};
