// The settings file follows every change of a saved value (saving/settingsSave), and a save still
// waiting is written when the window closes.

import { flushPendingSave, saveIfChanged, trackChanges } from '../saving/settingsSave';
import { useCollageStore } from '../stores/collageStore';
import { useJobStore } from '../stores/jobStore';
import { usePreferencesStore } from '../stores/preferencesStore';

export function watchSettingsSave(): () => void {
  const stopTracking = trackChanges();
  const unsubscribes = [useJobStore, usePreferencesStore, useCollageStore].map((store) =>
    store.subscribe(saveIfChanged),
  );
  // The program asks the page before it closes the window; the message is sent before the page goes.
  window.addEventListener('beforeunload', flushPendingSave);
  window.addEventListener('pagehide', flushPendingSave);
  return () => {
    unsubscribes.forEach((unsubscribe) => unsubscribe());
    window.removeEventListener('beforeunload', flushPendingSave);
    window.removeEventListener('pagehide', flushPendingSave);
    stopTracking();
  };
}
