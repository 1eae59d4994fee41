import { addReceiver, call } from './transport';

export type InvokeArgs = Record<string, unknown>;

// Calls a command of the core by name with one object of camelCase keys. Resolves to the
// command's JSON result; rejects with the command's error text (a plain string).
export function invoke<T = unknown>(command: string, args: InvokeArgs = {}): Promise<T> {
  return call<T>(command, args);
}

export interface Event<T> {
  event: string;
  id: number;
  payload: T;
}

export type EventCallback<T> = (event: Event<T>) => void;
export type UnlistenFn = () => void;

let nextId = 1;

// Listens to a named event of the core ("export-progress", "menu-action", "open-files", ...).
// Resolves to the function that ends the subscription.
export async function listen<T>(event: string, handler: EventCallback<T>): Promise<UnlistenFn> {
  const id = nextId++;
  const remove = addReceiver((name, payload) => {
    if (name === event) handler({ event: name, id, payload: payload as T });
  });
  return () => {
    remove();
  };
}

// Like listen, but ends the subscription after the first event.
export async function once<T>(event: string, handler: EventCallback<T>): Promise<UnlistenFn> {
  const unlisten = await listen<T>(event, (e) => {
    unlisten();
    handler(e);
  });
  return unlisten;
}
