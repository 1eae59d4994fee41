// The update notice: at most one check a day, a dismissed version stays hidden.

import { create } from 'zustand';
import * as core from '../core/commands';
import type { UpdateInfo } from '../core/types';

export const LAST_CHECKED_KEY = 'tvq-update-last-checked';
export const DISMISSED_VERSION_KEY = 'tvq-update-dismissed-version';
export const CHECK_INTERVAL_MS = 86_400_000;

export interface UpdateState {
  updateInfo: UpdateInfo | null;
  dismissed: boolean;
  checkForUpdates(force?: boolean): Promise<void>;
  dismiss(): void;
}

function read(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

function write(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // Without storage the check simply runs again at the next start.
  }
}

/** Whether a check is due: a missing, unreadable or future time counts as stale. */
export function checkIsDue(now: number, stored: string | null): boolean {
  const last = stored !== null && /^\d+$/.test(stored) ? Number(stored) : 0;
  if (last > now) return true;
  return now - last >= CHECK_INTERVAL_MS;
}

export const useUpdateStore = create<UpdateState>()((set, get) => ({
  updateInfo: null,
  dismissed: false,

  async checkForUpdates(force = false) {
    const now = Date.now();
    if (!force && !checkIsDue(now, read(LAST_CHECKED_KEY))) return;
    try {
      const info = await core.checkForUpdates();
      write(LAST_CHECKED_KEY, String(now));
      set({ updateInfo: info, dismissed: read(DISMISSED_VERSION_KEY) === info.latestVersion });
    } catch {
      // Offline or a bad manifest: nothing to announce, and the next start asks again.
    }
  },

  dismiss() {
    const info = get().updateInfo;
    if (info) write(DISMISSED_VERSION_KEY, info.latestVersion);
    set({ dismissed: true });
  },
}));

/** Only an https address of the update is ever opened, and only through the system opener. */
export function isSafeDownloadUrl(url: string | null | undefined): url is string {
  if (!url) return false;
  try {
    return new URL(url).protocol === 'https:';
  } catch {
    return false;
  }
}
