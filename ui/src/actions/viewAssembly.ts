import type { Action } from './action';
import { setViewMode } from './viewMode';

export const viewAssembly: Action = {
  name: 'viewAssembly',
  run: () => setViewMode('assembly'),
};
