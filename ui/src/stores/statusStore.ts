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

/** How long a failure stays in the status bar unless another replaces it. */
export const FAILURE_SHOWN_MS = 12_000;

let expiry: ReturnType<typeof setTimeout> | undefined;

export const useStatusStore = create<StatusState>()((set) => ({
  failure: null,
  showFailure(failure) {
    clearTimeout(expiry);
    set({ failure });
    expiry = setTimeout(() => set({ failure: null }), FAILURE_SHOWN_MS);
  },
  clearFailure() {
    clearTimeout(expiry);
    set({ failure: null });
  },
}));
