import { useShellStore } from '../stores/shellStore';
import type { Action } from './action';

export const openAbout: Action = {
  name: 'openAbout',
  run: () => useShellStore.getState().setAboutOpen(true),
};

export const openSettings: Action = {
  name: 'openSettings',
  run: () => useShellStore.getState().setSettingsOpen(true),
};
