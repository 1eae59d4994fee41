import { runExport } from '../shell/globals';
import type { Action } from './action';

/** Starts the export of the current mode through the export panel's published handler. */
export const exportCurrent: Action = {
  name: 'exportCurrent',
  run: runExport,
};
