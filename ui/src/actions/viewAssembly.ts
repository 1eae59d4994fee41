import { useCanvasStore } from '../stores/canvasStore';
import type { Action } from './action';

export const viewAssembly: Action = {
  name: 'viewAssembly',
  run: () => useCanvasStore.getState().setViewMode('assembly'),
};
