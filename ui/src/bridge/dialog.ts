import { call } from './transport';

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
  multiple?: boolean;
  directory?: boolean;
}

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
}

export type MessageKind = 'info' | 'warning' | 'error';

export interface MessageDialogOptions {
  title?: string;
  kind?: MessageKind;
  okLabel?: string;
}

// End-to-end runs may answer the dialogs in the page instead of showing the system ones.
export interface DialogStub {
  open?: (options: OpenDialogOptions) => string | string[] | null;
  save?: (options: SaveDialogOptions) => string | null;
  message?: (text: string, options: MessageDialogOptions) => void;
}

declare global {
  interface Window {
    __tvqDialogStub?: DialogStub;
  }
}

function stub(): DialogStub | undefined {
  return typeof window === 'undefined' ? undefined : window.__tvqDialogStub;
}

// The system's file chooser. Resolves to the chosen path (an array with `multiple`), or null
// when the user cancels.
export async function open(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  const s = stub()?.open;
  if (s) return s(options);
  return call<string | string[] | null>('plugin:dialog|open', { options });
}

// The system's save chooser. Resolves to the chosen path, or null when the user cancels.
export async function save(options: SaveDialogOptions = {}): Promise<string | null> {
  const s = stub()?.save;
  if (s) return s(options);
  return call<string | null>('plugin:dialog|save', { options });
}

// A modal message box; resolves when the user closes it. A string option is the title.
export async function message(text: string, options: string | MessageDialogOptions = {}): Promise<void> {
  const opts = typeof options === 'string' ? { title: options } : options;
  const s = stub()?.message;
  if (s) return s(text, opts);
  await call<null>('plugin:dialog|message', { message: text, ...opts });
}
