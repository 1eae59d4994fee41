// The page's platform on the desktop host's bridge: the core's commands and events, and the
// page services the host grants (dialogs, opener, the main window), each sent as one message
// over the channel of bridge/transport.

import { addReceiver, call } from '../bridge/transport';
import type {
  CoreEvent,
  CoreEventName,
  CoreEvents,
  MessageOptions,
  OpenDialogOptions,
  Platform,
  SaveDialogOptions,
  WindowModule,
} from './platform';

// End-to-end runs may answer the dialogs in the page instead of showing the system ones.
export interface DialogStub {
  open?: (options: OpenDialogOptions) => string | string[] | null;
  save?: (options: SaveDialogOptions) => string | null;
  message?: (text: string, options: MessageOptions) => void;
}

declare global {
  interface Window {
    __tvqDialogStub?: DialogStub;
  }
}

/** The host's event that carries the window's file drops. */
export const DRAG_DROP_EVENT = 'tvq://drag-drop';

function stub(): DialogStub | undefined {
  return typeof window === 'undefined' ? undefined : window.__tvqDialogStub;
}

// Listens to a named event of the host ("export-progress", "menu-action", …); resolves to the
// function that ends the subscription.
async function listen<E extends CoreEventName>(
  event: E,
  handler: (event: CoreEvent<CoreEvents[E]>) => void,
): Promise<() => void> {
  const remove = addReceiver((name, payload) => {
    if (name === event) handler({ payload: payload as CoreEvents[E] });
  });
  return () => {
    remove();
  };
}

const mainWindow: WindowModule = {
  onDragDropEvent: (handler) => listen(DRAG_DROP_EVENT, (e) => handler(e.payload)),
  isFullscreen: () => call<boolean>('plugin:window|is_fullscreen', { label: 'main' }),
  setFullscreen: (fullscreen) =>
    call<null>('plugin:window|set_fullscreen', { label: 'main', value: fullscreen }).then(() => undefined),
  setTheme: (theme) => call<'dark' | 'light'>('plugin:window|set_theme', { label: 'main', value: theme }),
};

export const bridgePlatform: Platform = {
  // Resolves to the command's JSON result; rejects with its error text (a plain string).
  invoke: (command, args) => call(command, args ?? {}),
  listen,
  // The system's file chooser: the chosen path (an array with `multiple`), or null when cancelled.
  async openDialog(options) {
    const s = stub()?.open;
    if (s) return s(options);
    return call<string | string[] | null>('plugin:dialog|open', { options });
  },
  // The system's save chooser: the chosen path, or null when cancelled.
  async saveDialog(options) {
    const s = stub()?.save;
    if (s) return s(options);
    return call<string | null>('plugin:dialog|save', { options });
  },
  // A modal message box; resolves when the user closes it.
  async message(text, options) {
    const opts = options ?? {};
    const s = stub()?.message;
    if (s) return s(text, opts);
    await call<null>('plugin:dialog|message', { message: text, ...opts });
  },
  // Web, mail and telephone addresses go to the desktop's handler; the host refuses the rest.
  openUrl: (url) => call<null>('plugin:opener|open_url', { url }).then(() => undefined),
  loadWindow: async () => mainWindow,
};
