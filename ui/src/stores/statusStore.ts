// The one place where a failure the user should know of is shown: the status bar.

import { create } from 'zustand';

export interface Failure {
  /** What failed, as a text key of the "errors" group. */
  kind: string;
  /** The core's message. */
  detail: string;
}

export interface StatusState {
  failure: Failure | null;
  showFailure(failure: Failure): void;
  clearFailure(): void;
}

export const useStatusStore = create<StatusState>()((set) => ({
  failure: null,
  showFailure: (failure) => set({ failure }),
  clearFailure: () => set({ failure: null }),
}));
