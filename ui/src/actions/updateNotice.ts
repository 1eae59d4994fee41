// The update notice: at most one check a day, and a dismissed version stays hidden.

import * as core from '../core/commands';
import { request } from '../core/request';
import { useUpdateStore } from '../stores/updateStore';

export const LAST_CHECKED_KEY = 'tvq-update-last-checked';
export const DISMISSED_VERSION_KEY = 'tvq-update-dismissed-version';
export const CHECK_INTERVAL_MS = 86_400_000;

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

export async function checkForUpdates(force = false): Promise<void> {
  const now = Date.now();
  if (!force && !checkIsDue(now, read(LAST_CHECKED_KEY))) return;
  // Offline or a bad manifest: nothing to announce, and the next start asks again. Of two checks
  // on their way the newer one answers.
  const answer = await request('updateCheck', core.checkForUpdates, { log: 'Update check failed:', silent: true });
  if (answer.status !== 'done') return;
  const info = answer.value;
  write(LAST_CHECKED_KEY, String(now));
  useUpdateStore.getState().setUpdateInfo(info, read(DISMISSED_VERSION_KEY) === info.latestVersion);
}

export function dismissUpdate(): void {
  const info = useUpdateStore.getState().updateInfo;
  if (info) write(DISMISSED_VERSION_KEY, info.latestVersion);
  useUpdateStore.getState().setDismissed(true);
}
