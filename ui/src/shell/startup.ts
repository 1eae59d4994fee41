// What the shell starts once the page is up: persisted state from the core, the core's events
// and window file drops.

import { addImages } from '../actions/addImages';
import { loadCollageTemplates } from '../actions/collage';
import { loadPresets } from '../actions/presets';
import { loadRecentFiles } from '../actions/recentFiles';
import { runMenuAction } from '../actions/registry';
import { loadSettingsFromDisk } from '../actions/settingsFile';
import { checkForUpdates } from '../actions/updateNotice';
import { CORE_EVENTS, takePendingOpenFiles } from '../core/commands';
import { platform, type FileDropEvent } from '../core/platform';

type Cleanup = () => void;

// The stored settings while they are on their way: an image added before they arrive would
// start from the defaults (its canvas, markers, label and logo are taken from the job's).
let settingsLoad: Promise<void> | null = null;

/** The start-up calls, each started without waiting for the one before. */
export function loadPersistedState(): void {
  const load = loadSettingsFromDisk()
    .catch((error) => console.error('Failed to load settings:', error))
    .finally(() => {
      if (settingsLoad === load) settingsLoad = null;
    });
  settingsLoad = load;
  void loadPresets();
  void loadRecentFiles();
  void checkForUpdates();
  void loadCollageTemplates();
}

const EDITABLE = new Set(['INPUT', 'TEXTAREA', 'SELECT']);

/** The web view's own context menu is offered on text fields and selects only. */
export function suppressContextMenu(doc: Document = document): Cleanup {
  const listener = (event: Event) => {
    const target = event.target as Element | null;
    if (!target || !EDITABLE.has(target.tagName)) event.preventDefault();
  };
  doc.addEventListener('contextmenu', listener);
  return () => doc.removeEventListener('contextmenu', listener);
}

const addPaths = (paths: unknown) => {
  if (!Array.isArray(paths) || paths.length === 0) return;
  if (settingsLoad) void settingsLoad.then(() => addImages(paths));
  else void addImages(paths);
};

/**
 * Listens for menu actions, then for opened files, and only then takes the files that arrived
 * before the page was ready, so none is lost or added twice. Once cleaned up, late registrations
 * are undone at once, events are ignored and the pending files are left alone.
 */
export function wireCoreEvents(): Cleanup {
  let cancelled = false;
  const unlisteners: Cleanup[] = [];
  const keep = (unlisten: Cleanup) => {
    if (cancelled) unlisten();
    else unlisteners.push(unlisten);
  };
  void (async () => {
    try {
      keep(
        await platform().listen(CORE_EVENTS.menuAction, (event) => {
          if (!cancelled) runMenuAction(event.payload);
        }),
      );
      if (cancelled) return;
      keep(
        await platform().listen(CORE_EVENTS.openFiles, (event) => {
          if (!cancelled) addPaths(event.payload);
        }),
      );
      if (cancelled) return;
    } catch (error) {
      console.error('Failed to listen for core events:', error);
      if (cancelled) return;
    }
    let pending: string[] = [];
    try {
      pending = await takePendingOpenFiles();
    } catch {
      pending = [];
    }
    addPaths(pending);
  })();
  return () => {
    cancelled = true;
    for (const unlisten of unlisteners.splice(0)) unlisten();
  };
}

/** Files dropped on the window go to the image list unfiltered: the list rejects what it can't open. */
/** Follows the window's file drags (over, drop, leave) until cleaned up. */
export function onWindowFileDrops(handler: (event: FileDropEvent) => void): Cleanup {
  let cancelled = false;
  let unsubscribe: Cleanup | undefined;
  void (async () => {
    try {
      const win = await platform().loadWindow();
      const off = await win.onDragDropEvent((event) => {
        if (!cancelled) handler(event);
      });
      if (cancelled) off();
      else unsubscribe = off;
    } catch (error) {
      console.error('Failed to listen for file drops:', error);
    }
  })();
  return () => {
    cancelled = true;
    unsubscribe?.();
  };
}

export function wireFileDrops(): Cleanup {
  return onWindowFileDrops((event) => {
    if (event.type === 'drop') addPaths(event.paths);
  });
}
