// The page's bridge to the program. The window services live in "./window", which the page
// loads on demand: `const { getCurrentWindow } = await import("./bridge/window")`.
export { invoke, listen, once } from './core';
export type { Event, EventCallback, InvokeArgs, UnlistenFn } from './core';
export { message, open, save } from './dialog';
export type {
  DialogFilter,
  DialogStub,
  MessageDialogOptions,
  MessageKind,
  OpenDialogOptions,
  SaveDialogOptions,
} from './dialog';
export { openUrl } from './opener';
