// The update notice: what the last check found and whether the user put it aside.

import { create } from 'zustand';
import type { UpdateInfo } from '../core/types';

export interface UpdateState {
  updateInfo: UpdateInfo | null;
  dismissed: boolean;
  setUpdateInfo(info: UpdateInfo, dismissed: boolean): void;
  setDismissed(dismissed: boolean): void;
}

export const useUpdateStore = create<UpdateState>()((set) => ({
  updateInfo: null,
  dismissed: false,
  setUpdateInfo: (updateInfo, dismissed) => set({ updateInfo, dismissed }),
  setDismissed: (dismissed) => set({ dismissed }),
}));
