// The program's name, version, build and build date for the About dialog.

import { getAppInfo } from '../core/commands';
import { request } from '../core/request';
import type { AppInfo } from '../core/types';

/** The program's information, or null when the answer failed (logged only) or came too late. */
export async function loadAppInfo(): Promise<AppInfo | null> {
  const answer = await request('appInfo', getAppInfo, { log: 'Failed to load app info:', silent: true });
  if (answer.status === 'failed') console.error('Failed to load app info:', answer.error);
  return answer.status === 'done' ? answer.value : null;
}
