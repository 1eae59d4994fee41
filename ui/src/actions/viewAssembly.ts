import { useJobStore } from '../stores/jobStore';
import type { Action } from './action';
import { setViewMode } from './viewMode';

/** The assembly view exists in multi-panel mode only. */
export const viewAssembly: Action = {
  name: 'viewAssembly',
  run() {
    if (useJobStore.getState().settings.multiPanel.enabled) setViewMode('assembly');
  },
};
