// Outside links open in the user's browser through the system opener, and only web addresses.

import { platform } from '../core/platform';

/** An http or https address; anything else (file:, javascript:, a relative path) is never opened. */
export function isWebUrl(url: string | null | undefined): url is string {
  if (!url) return false;
  try {
    const { protocol } = new URL(url);
    return protocol === 'https:' || protocol === 'http:';
  } catch {
    return false;
  }
}

/** Only an https address of an update is ever offered. */
export function isSafeDownloadUrl(url: string | null | undefined): url is string {
  return isWebUrl(url) && new URL(url).protocol === 'https:';
}

/**
 * Hands a web address to the system opener. When that fails the page does not open the address
 * itself: a new window inside the app would leave its locked-down origin.
 */
export async function openExternalUrl(url: string): Promise<boolean> {
  if (!isWebUrl(url)) {
    console.error('Refused to open a link that is no web address:', url);
    return false;
  }
  try {
    await platform().openUrl(url);
    return true;
  } catch (error) {
    console.error('Failed to open link:', error);
    return false;
  }
}
