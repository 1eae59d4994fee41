// What the shell starts once the page is up: persisted state from the core, the core's events,
// window file drops, the menu's check marks and the reaction to a freshly opened image.

import { runMenuAction } from '../actions/registry';
import { CORE_EVENTS, syncMenuCheck, takePendingOpenFiles } from '../core/commands';
import { platform } from '../core/platform';
import { aspectOf, centeredCrop } from '../geometry/crop';
import { METRIC_GRID_SIZES } from '../actions/gridSize';
import { useCanvasStore } from '../stores/canvasStore';
import { useCollageStore, type CollageState } from '../stores/collageStore';
import { useFilmstripStore } from '../stores/filmstripStore';
import { useImageStore, type ImageState } from '../stores/imageStore';
import { useUpdateStore } from '../stores/updateStore';
import { currentAppMode } from './globals';

type Cleanup = () => void;

/** The start-up calls, each started without waiting for the one before. */
export function loadPersistedState(): void {
  void useCanvasStore.getState().loadSettingsFromDisk();
  void useCanvasStore.getState().loadPresets();
  void useCanvasStore.getState().loadRecentFiles();
  void useUpdateStore.getState().checkForUpdates();
  void useCollageStore.getState().loadTemplates();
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
  if (Array.isArray(paths) && paths.length > 0) void useFilmstripStore.getState().addImages(paths);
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
        await platform().listen<string>(CORE_EVENTS.menuAction, (event) => {
          if (!cancelled) runMenuAction(event.payload);
        }),
      );
      if (cancelled) return;
      keep(
        await platform().listen<string[]>(CORE_EVENTS.openFiles, (event) => {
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
export function wireFileDrops(): Cleanup {
  let cancelled = false;
  let unsubscribe: Cleanup | undefined;
  void (async () => {
    try {
      const win = await platform().loadWindow();
      const off = await win.onDragDropEvent((event) => {
        if (!cancelled && event.type === 'drop') addPaths(event.paths);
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

/** Keeps the native menu's grid check marks in step with the collage settings. */
export function syncMenuChecks(): Cleanup {
  const send = (id: string, checked: boolean) => syncMenuCheck(id, checked).catch(() => {});
  const sendToggles = (s: CollageState) => {
    send('toggle_grid', s.gridEnabled);
    send('snap_grid', s.snapToGrid);
    send('snap_edges', s.snapToEdges);
  };
  const sendSizes = (s: CollageState) => {
    for (const [id, mm] of Object.entries(METRIC_GRID_SIZES)) send(id, mm === s.gridSizeMm);
  };
  const initial = useCollageStore.getState();
  sendToggles(initial);
  sendSizes(initial);
  return useCollageStore.subscribe((s, prev) => {
    if (s.gridEnabled !== prev.gridEnabled || s.snapToGrid !== prev.snapToGrid || s.snapToEdges !== prev.snapToEdges) {
      sendToggles(s);
    }
    if (s.gridSizeMm !== prev.gridSizeMm) sendSizes(s);
  });
}

/**
 * A newly opened image (not one restored from the image list) gets its canvas: the size it was
 * made for when the collage maker wrote it, else the standard size that fits it best.
 */
export function applyFreshImage(image: Pick<ImageState, 'info'>): void {
  const info = image.info;
  if (!info) return;
  const canvas = useCanvasStore.getState();
  if (currentAppMode() !== 'collage') {
    const w = info.collageMakerWidth;
    const h = info.collageMakerHeight;
    if (w && h) {
      const label = canvas.edgeLabelConfig;
      canvas.restoreImageSettings({
        config: { ...canvas.config, widthMm: w, heightMm: h },
        crop: centeredCrop(info.width, info.height, aspectOf(w, h)),
        edgeLabelConfig: {
          ...label,
          enabled: true,
          customText: `${info.collageMakerOrder ?? ''}/${info.collageMakerItem ?? ''}`,
          fields: label.fields.includes('customText') ? label.fields : [...label.fields, 'customText'],
        },
      });
    } else {
      canvas.autoSelectSize(info.width, info.height, info.dpiX, info.dpiY);
    }
  }
  void useCanvasStore.getState().refreshQuality();
}

export function watchFreshImages(): Cleanup {
  return useImageStore.subscribe((s, prev) => {
    if (s.info && s.isFreshLoad && (s.info !== prev.info || !prev.isFreshLoad)) applyFreshImage(s);
  });
}
