// The core's three export progress events, kept in the export store while an export runs.

import { CORE_EVENTS } from '../core/commands';
import { platform } from '../core/platform';
import { useExportStore } from '../stores/exportStore';

/** Follows the progress events until the answer is called. */
export function followExportProgress(): () => void {
  const set = useExportStore.getState().set;
  const subscriptions = [
    platform().listen(CORE_EVENTS.batchProgress, ({ payload }) => {
      if (payload.status === 'processing' || payload.status === 'complete') {
        set({ batchProgress: { current: payload.current, total: payload.total, file: payload.currentFile } });
      }
    }),
    platform().listen(CORE_EVENTS.exportProgress, ({ payload }) => set({ exportProgress: payload })),
    platform().listen(CORE_EVENTS.multiPanelExportProgress, ({ payload }) => set({ multiPanelProgress: payload })),
  ].map((subscription) => subscription.catch(() => () => {}));
  return () => subscriptions.forEach((subscription) => void subscription.then((unlisten) => unlisten()));
}
