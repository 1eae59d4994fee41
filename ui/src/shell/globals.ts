// The page-wide values the shell and the export host publish on the window object.

import type { AppMode } from '../core/types';

interface TvqGlobals {
  __tvqAppMode?: AppMode;
  __tvqSetAppMode?: (mode: AppMode) => void;
  __tvqExport?: () => unknown;
}

const globals = globalThis as typeof globalThis & TvqGlobals;

export function currentAppMode(): AppMode | undefined {
  return globals.__tvqAppMode;
}

export function publishAppMode(mode: AppMode, setAppMode: (mode: AppMode) => void): void {
  globals.__tvqAppMode = mode;
  globals.__tvqSetAppMode = setAppMode;
}

export function publishExport(run: (() => unknown) | undefined): void {
  globals.__tvqExport = run;
}
