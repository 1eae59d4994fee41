// Stops the running single-image, batch or panel export at the core's next check.

import * as core from '../core/commands';
import { useExportStore } from '../stores/exportStore';
import { cancellableExportRunning } from './exportJob';

export function cancelExport(): void {
  const store = useExportStore.getState();
  if (!cancellableExportRunning() || store.cancelling) return;
  store.set({ cancelling: true });
  core.cancelExport().catch((error) => console.error('cancel_export failed:', error));
}
