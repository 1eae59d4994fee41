import { useShellStore } from '../stores/shellStore';
import type { Action } from './action';

export const toggleSidebar: Action = {
  name: 'toggleSidebar',
  run: () => useShellStore.getState().toggleSidebar(),
};
