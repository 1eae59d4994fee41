// The page's only way out: the desktop host's bridge, seen through one small interface so that
// stores and actions run in tests against a fake core.

import type { BatchProgress, ExportProgress, MultiPanelProgress } from './types';

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  multiple?: boolean;
  directory?: boolean;
  filters?: DialogFilter[];
  title?: string;
  defaultPath?: string;
}

export interface SaveDialogOptions {
  defaultPath?: string;
  filters?: DialogFilter[];
  title?: string;
}

export interface MessageOptions {
  title?: string;
  kind?: 'info' | 'warning' | 'error';
}

export type FileDropEvent =
  | { type: 'over'; paths?: string[]; position?: { x: number; y: number } }
  | { type: 'drop'; paths: string[]; position?: { x: number; y: number } }
  | { type: 'leave' };

/** The main window's services: file drops, fullscreen and the colour scheme the host draws in. */
export interface WindowModule {
  onDragDropEvent(handler: (event: FileDropEvent) => void): Promise<() => void>;
  isFullscreen(): Promise<boolean>;
  setFullscreen(fullscreen: boolean): Promise<void>;
  /**
   * The colour scheme the host draws its own parts of the page in, null for the desktop's own;
   * answers the scheme now in effect.
   */
  setTheme(theme: 'dark' | 'light' | null): Promise<'dark' | 'light'>;
}

export interface CoreEvent<T> {
  payload: T;
}

/** What each event of the host carries, by event name: every listener of the page is typed here. */
export interface CoreEvents {
  'export-progress': ExportProgress;
  'multi-panel-export-progress': MultiPanelProgress;
  'batch-progress': BatchProgress;
  /** The id of the menu item the user chose. */
  'menu-action': string;
  /** Images handed to the running program from outside (a later start). */
  'open-files': string[];
  'tvq://drag-drop': FileDropEvent;
}

export type CoreEventName = keyof CoreEvents;

export interface Platform {
  /** Resolves to the command's result or rejects with its error (a message text). */
  invoke<T>(command: string, args?: Record<string, unknown>): Promise<T>;
  listen<E extends CoreEventName>(event: E, handler: (event: CoreEvent<CoreEvents[E]>) => void): Promise<() => void>;
  openDialog(options: OpenDialogOptions): Promise<string | string[] | null>;
  saveDialog(options: SaveDialogOptions): Promise<string | null>;
  message(text: string, options?: MessageOptions): Promise<void>;
  openUrl(url: string): Promise<void>;
  loadWindow(): Promise<WindowModule>;
}

function unavailable(): Promise<never> {
  return Promise.reject('The desktop bridge is not available');
}

const noPlatform: Platform = {
  invoke: unavailable,
  listen: unavailable,
  openDialog: unavailable,
  saveDialog: unavailable,
  message: unavailable,
  openUrl: unavailable,
  loadWindow: unavailable,
};

let current: Platform = noPlatform;

export function setPlatform(platform: Platform): void {
  current = platform;
}

export function platform(): Platform {
  return current;
}
