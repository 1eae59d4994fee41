// The shell's own state: working mode, sidebar, the two dialogs and the question before every
// image is removed. Lives only in memory, so every start begins in "single" with the sidebar shown.

import { create } from 'zustand';
import type { AppMode } from '../core/types';

export interface ShellState {
  appMode: AppMode;
  sidebarVisible: boolean;
  aboutOpen: boolean;
  settingsOpen: boolean;
  clearAllAsked: boolean;
  setMode(mode: AppMode): void;
  toggleSidebar(): void;
  setAboutOpen(open: boolean): void;
  setSettingsOpen(open: boolean): void;
  setClearAllAsked(asked: boolean): void;
}

export const useShellStore = create<ShellState>()((set) => ({
  appMode: 'single',
  sidebarVisible: true,
  aboutOpen: false,
  settingsOpen: false,
  clearAllAsked: false,
  setMode: (appMode) => set({ appMode }),
  toggleSidebar: () => set((s) => ({ sidebarVisible: !s.sidebarVisible })),
  setAboutOpen: (aboutOpen) => set({ aboutOpen }),
  setSettingsOpen: (settingsOpen) => set({ settingsOpen }),
  setClearAllAsked: (clearAllAsked) => set({ clearAllAsked }),
}));
