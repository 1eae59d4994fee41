// Outside links open in the user's browser through the system opener.

import { platform } from './platform';

/**
 * Hands the address to the system opener. When that fails the page does not open the address
 * itself: a new window inside the app would leave its locked-down origin.
 */
export async function openExternalUrl(url: string): Promise<boolean> {
  try {
    await platform().openUrl(url);
    return true;
  } catch (error) {
    console.error('Failed to open link:', error);
    return false;
  }
}
