// A fake desktop core for tests: commands answered by handlers the test registers, every call
// recorded, events emitted by hand, dialogs answered from a queue.

import type { CoreEvent, CoreEventName, CoreEvents, FileDropEvent, Platform, WindowModule } from '../core/platform';

export type Handler = (args: Record<string, unknown>) => unknown;

export interface Call {
  command: string;
  args: Record<string, unknown>;
}

export interface Deferred<T = unknown> {
  resolve(value: T): void;
  reject(error: unknown): void;
}

export interface FakeCore {
  platform: Platform;
  calls: Call[];
  /** Answers a command; a handler that throws makes the call reject with what it threw. */
  on(command: string, handler: Handler | unknown): void;
  /** The next call of the command waits until the test settles it. */
  hold<T = unknown>(command: string): Deferred<T>[];
  /** Sends an event as the core would, with the payload the page declares for it. */
  emit<E extends CoreEventName>(event: E, payload: CoreEvents[E]): void;
  callsOf(command: string): Record<string, unknown>[];
  listenerCount(event: CoreEventName): number;
  dialogAnswers: (string | string[] | null)[];
  dialogCalls: unknown[];
  messages: { text: string; options?: unknown }[];
  openedUrls: string[];
  failOpenUrl: boolean;
  fullscreen: boolean;
  /** The colour schemes the page told the host, in order. */
  themes: ('dark' | 'light' | null)[];
  /** What the host answers for the desktop's own scheme. */
  desktopScheme: 'dark' | 'light';
  drop(event: FileDropEvent): void;
  dropListenerCount(): number;
}

export function createFakeCore(handlers: Record<string, Handler | unknown> = {}): FakeCore {
  const table = new Map<string, Handler>();
  const held = new Map<string, Deferred[]>();
  const listeners = new Map<string, Set<(e: CoreEvent<unknown>) => void>>();
  const dropListeners = new Set<(e: FileDropEvent) => void>();

  const fake: FakeCore = {
    calls: [],
    dialogAnswers: [],
    dialogCalls: [],
    messages: [],
    openedUrls: [],
    failOpenUrl: false,
    fullscreen: false,
    themes: [],
    desktopScheme: 'dark',
    on(command, handler) {
      table.set(command, typeof handler === 'function' ? (handler as Handler) : () => handler);
    },
    hold<T>(command: string) {
      const list: Deferred<T>[] = [];
      held.set(command, list as Deferred[]);
      return list;
    },
    emit(event, payload) {
      for (const listener of [...(listeners.get(event) ?? [])]) listener({ payload });
    },
    callsOf(command) {
      return fake.calls.filter((c) => c.command === command).map((c) => c.args);
    },
    listenerCount(event) {
      return listeners.get(event)?.size ?? 0;
    },
    drop(event) {
      for (const listener of [...dropListeners]) listener(event);
    },
    dropListenerCount: () => dropListeners.size,
    platform: undefined as unknown as Platform,
  };

  const windowModule: WindowModule = {
    async onDragDropEvent(handler) {
      dropListeners.add(handler);
      return () => dropListeners.delete(handler);
    },
    async isFullscreen() {
      return fake.fullscreen;
    },
    async setFullscreen(value) {
      fake.fullscreen = value;
    },
    async setTheme(theme) {
      fake.themes.push(theme);
      return theme ?? fake.desktopScheme;
    },
  };

  fake.platform = {
    invoke<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
      fake.calls.push({ command, args: structuredClone(args) });
      const waiting = held.get(command);
      if (waiting) {
        return new Promise<T>((resolve, reject) => {
          waiting.push({ resolve: resolve as (v: unknown) => void, reject });
        });
      }
      const handler = table.get(command);
      if (!handler) return Promise.reject(`Command ${command} not found`);
      try {
        return Promise.resolve(handler(args) as T);
      } catch (error) {
        return Promise.reject(error);
      }
    },
    async listen(event, handler) {
      const set = listeners.get(event) ?? new Set();
      listeners.set(event, set);
      const h = handler as (e: CoreEvent<unknown>) => void;
      set.add(h);
      return () => {
        set.delete(h);
      };
    },
    async openDialog(options) {
      fake.dialogCalls.push(options);
      return fake.dialogAnswers.length ? (fake.dialogAnswers.shift() ?? null) : null;
    },
    async saveDialog(options) {
      fake.dialogCalls.push(options);
      const answer = fake.dialogAnswers.shift();
      return typeof answer === 'string' ? answer : null;
    },
    async message(text, options) {
      fake.messages.push({ text, options });
    },
    async openUrl(url) {
      if (fake.failOpenUrl) throw 'opener failed';
      fake.openedUrls.push(url);
    },
    async loadWindow() {
      return windowModule;
    },
  };

  for (const [command, handler] of Object.entries(handlers)) fake.on(command, handler);
  return fake;
}

/** Lets every pending promise callback run. */
export async function settle(rounds = 10): Promise<void> {
  for (let i = 0; i < rounds; i++) await Promise.resolve();
}
