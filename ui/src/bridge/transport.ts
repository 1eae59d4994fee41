// The one channel between the page and the program: a script-message handler with reply.
// Every call is a message {cmd, args}; the program answers with {ok: true, value} or
// {ok: false, error}. Events arrive through the receiver installed below.

export type Answer = { ok: true; value: unknown } | { ok: false; error: string };

export type Transport = (cmd: string, args: Record<string, unknown>) => Promise<Answer>;

export type EventReceiver = (event: string, payload: unknown) => void;

interface ReplyHandler {
  postMessage(message: unknown): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: Record<string, ReplyHandler | undefined> };
    // Called by the program for every event; the payload arrives as JSON text.
    __tvqReceive?: (event: string, payloadJson: string) => void;
    // Set by the program in the page's top frame only; messages without it are refused.
    __tvqToken?: string;
  }
}

const HANDLER_NAME = 'tvq';

function isAnswer(value: unknown): value is Answer {
  if (typeof value !== 'object' || value === null) return false;
  const v = value as Record<string, unknown>;
  return v.ok === true || (v.ok === false && typeof v.error === 'string');
}

const programTransport: Transport = async (cmd, args) => {
  const handler = window.webkit?.messageHandlers?.[HANDLER_NAME];
  if (!handler) return { ok: false, error: "The program's bridge is not available" };
  let reply: unknown;
  try {
    reply = await handler.postMessage({ cmd, args, token: window.__tvqToken });
  } catch (e) {
    return { ok: false, error: e instanceof Error ? e.message : String(e) };
  }
  return isAnswer(reply) ? reply : { ok: false, error: 'Malformed answer from the program' };
};

let transport: Transport = programTransport;
const receivers = new Set<EventReceiver>();

export function send(cmd: string, args: Record<string, unknown> = {}): Promise<Answer> {
  return transport(cmd, args);
}

// Calls cmd and resolves to its value; rejects with the plain error text.
export async function call<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const answer = await send(cmd, args);
  if (!answer.ok) throw answer.error;
  return answer.value as T;
}

export function addReceiver(receiver: EventReceiver): () => void {
  receivers.add(receiver);
  return () => receivers.delete(receiver);
}

export function deliver(event: string, payload: unknown): void {
  for (const receiver of [...receivers]) {
    try {
      receiver(event, payload);
    } catch (e) {
      console.error(`Listener of "${event}" failed:`, e);
    }
  }
}

// Replaces the channel (tests); returns the previous one.
export function setTransport(next: Transport | null): Transport {
  const previous = transport;
  transport = next ?? programTransport;
  return previous;
}

if (typeof window !== 'undefined') {
  window.__tvqReceive = (event: string, payloadJson: string) => {
    let payload: unknown;
    try {
      payload = JSON.parse(payloadJson);
    } catch {
      console.error(`Event "${event}" carried no valid JSON`);
      return;
    }
    deliver(event, payload);
  };
}
