// The theme and the root font size follow the preferences at once. The host is told the colour
// scheme too, so that what it draws for the page (the open list of a drop-down, the web view's
// parts of form controls, the file choosers) matches; for "system" it answers the desktop's own.

import { platform } from '../core/platform';
import type { Theme } from '../core/types';
import { usePreferencesStore } from '../stores/preferencesStore';
import { applyFontSize, applyScheme, applyTheme, normalizeTheme } from '../theme/theme';
import { watch } from './watch';

const prefs = usePreferencesStore.getState;

async function tellHost(theme: Theme): Promise<void> {
  let scheme: 'dark' | 'light';
  try {
    const win = await platform().loadWindow();
    scheme = await win.setTheme(theme === 'system' ? null : theme);
  } catch {
    return; // without a host the page keeps its own colours
  }
  // The page's own reading of "system" may still have seen the scheme the host had been told.
  if (theme === 'system' && normalizeTheme(prefs().theme) === 'system') applyScheme(scheme);
}

function followTheme(): void {
  const theme = normalizeTheme(prefs().theme);
  applyTheme(theme);
  void tellHost(theme);
}

export function watchAppearance(): () => void {
  followTheme();
  applyFontSize(prefs().fontSize);
  const stopTheme = watch([usePreferencesStore], () => [prefs().theme], followTheme);
  const stopFont = watch(
    [usePreferencesStore],
    () => [prefs().fontSize],
    () => applyFontSize(prefs().fontSize),
  );
  return () => {
    stopTheme();
    stopFont();
  };
}
