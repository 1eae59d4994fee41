// The theme and the root font size follow the preferences at once.

import { usePreferencesStore } from '../stores/preferencesStore';
import { applyFontSize, applyTheme } from '../theme/theme';
import { watch } from './watch';

export function watchAppearance(): () => void {
  const prefs = usePreferencesStore.getState;
  applyTheme(prefs().theme);
  applyFontSize(prefs().fontSize);
  const stopTheme = watch(
    [usePreferencesStore],
    () => [prefs().theme],
    () => applyTheme(prefs().theme),
  );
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
