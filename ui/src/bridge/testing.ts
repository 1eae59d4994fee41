// Test support: answers the bridge's calls in the page's own process (Vitest) and lets a
// test send events as the program would.
import { deliver, setTransport, type Answer } from './transport';

export type MockHandler = (args: Record<string, unknown>) => unknown;

export interface MockBridge {
  // Every call made so far, in order.
  calls: { cmd: string; args: Record<string, unknown> }[];
  // Answers `cmd` with the handler's value; a thrown string or Error becomes the error text.
  handle(cmd: string, handler: MockHandler): void;
  // Delivers an event to the page's listeners.
  emit(event: string, payload: unknown): void;
  // Restores the real channel.
  restore(): void;
}

export function mockBridge(handlers: Record<string, MockHandler> = {}): MockBridge {
  const table = new Map(Object.entries(handlers));
  const calls: MockBridge['calls'] = [];
  const previous = setTransport(async (cmd, args): Promise<Answer> => {
    calls.push({ cmd, args });
    const handler = table.get(cmd);
    if (!handler) return { ok: false, error: `Command ${cmd} not found` };
    try {
      // Round-trip through JSON as the real channel does.
      const value = await handler(args);
      return { ok: true, value: value === undefined ? null : JSON.parse(JSON.stringify(value)) };
    } catch (e) {
      return { ok: false, error: e instanceof Error ? e.message : String(e) };
    }
  });
  return {
    calls,
    handle: (cmd, handler) => void table.set(cmd, handler),
    emit: (event, payload) => deliver(event, JSON.parse(JSON.stringify(payload))),
    restore: () => void setTransport(previous),
  };
}
