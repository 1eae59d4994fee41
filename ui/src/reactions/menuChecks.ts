// The native menu's grid check marks follow the collage settings.

import { METRIC_GRID_SIZES } from '../collage/gridSizes';
import { syncMenuCheck } from '../core/commands';
import { useCollageStore, type CollageState } from '../stores/collageStore';

export function syncMenuChecks(): () => void {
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
