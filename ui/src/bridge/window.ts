// The main window's services: fullscreen and file drops. Loaded on demand by the page.
import { listen, type Event, type UnlistenFn } from './core';
import { call } from './transport';

export interface PhysicalPosition {
  x: number;
  y: number;
}

export type DragDropEvent =
  | { type: 'over'; paths: string[]; position: PhysicalPosition }
  | { type: 'drop'; paths: string[]; position: PhysicalPosition }
  | { type: 'leave' };

// The internal event that carries the window's file drops.
export const DRAG_DROP_EVENT = 'tvq://drag-drop';

export interface AppWindow {
  readonly label: string;
  isFullscreen(): Promise<boolean>;
  setFullscreen(fullscreen: boolean): Promise<void>;
  // The colour scheme of what the host draws for the page; null gives the desktop's own back.
  // Answers the scheme in effect.
  setTheme(theme: 'dark' | 'light' | null): Promise<'dark' | 'light'>;
  // Files dragged over the window from outside: "over" while they hover (with their paths),
  // "drop" when they are released, "leave" when the drag leaves or is cancelled.
  onDragDropEvent(handler: (event: Event<DragDropEvent>) => void): Promise<UnlistenFn>;
}

const mainWindow: AppWindow = {
  label: 'main',
  isFullscreen: () => call<boolean>('plugin:window|is_fullscreen', { label: 'main' }),
  setFullscreen: (fullscreen: boolean) =>
    call<null>('plugin:window|set_fullscreen', { label: 'main', value: fullscreen }).then(() => undefined),
  setTheme: (theme: 'dark' | 'light' | null) =>
    call<'dark' | 'light'>('plugin:window|set_theme', { label: 'main', value: theme }),
  onDragDropEvent: (handler) => listen<DragDropEvent>(DRAG_DROP_EVENT, handler),
};

export function getCurrentWindow(): AppWindow {
  return mainWindow;
}
