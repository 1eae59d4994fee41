// Every command answer that can arrive after the page has moved on goes through here. A request
// has a key: its kind, and the image it is for where requests for several images run side by
// side. A newer request with the same key makes an older one stale, and so does `supersede`; a
// stale answer is never applied. A failure of a request that is still current is written to the
// developer console with the caller's prefix and shown in the status bar.

import { errorText } from '../format/errorText';
import { useStatusStore } from '../stores/statusStore';

export type Answer<T> = { status: 'done'; value: T } | { status: 'failed'; error: unknown } | { status: 'stale' };

export interface RequestOptions {
  /** The developer console's prefix, such as "Print preview failed:". */
  log: string;
  /** The image (or panel) it is for: requests for different targets run side by side, and each
   * target's newest one counts. Without a target the newest request of the kind counts. */
  target?: string | null;
  /** Asked when the answer arrives: false makes it stale (e.g. the image it was for is no longer shown). */
  stillWanted?: () => boolean;
  /** The caller shows the failure itself, or it is of no interest to the user. */
  silent?: boolean;
}

const STALE = { status: 'stale' } as const;
const newest = new Map<string, number>();
let tickets = 0;

const keyOf = (kind: string, target: string | null | undefined) => (target ? `${kind}\u0000${target}` : kind);

export async function request<T>(kind: string, call: () => Promise<T>, options: RequestOptions): Promise<Answer<T>> {
  const key = keyOf(kind, options.target);
  const ticket = ++tickets;
  newest.set(key, ticket);
  const current = () => newest.get(key) === ticket && (options.stillWanted?.() ?? true);
  try {
    const value = await call();
    return current() ? { status: 'done', value } : STALE;
  } catch (error) {
    if (!current()) return STALE;
    if (!options.silent) report(kind, options.log, error);
    return { status: 'failed', error };
  } finally {
    if (newest.get(key) === ticket) newest.delete(key);
  }
}

/** Makes the requests of the key still on their way stale. */
export function supersede(kind: string, target?: string | null): void {
  const key = keyOf(kind, target);
  if (newest.has(key)) newest.set(key, ++tickets);
}

/**
 * A command whose answer the page does not keep (a change the core stores): true once it is
 * done; a failure is reported as `report` does.
 */
export async function perform(kind: string, log: string, call: () => Promise<unknown>): Promise<boolean> {
  try {
    await call();
    return true;
  } catch (error) {
    report(kind, log, error);
    return false;
  }
}

/** Logs a failure and shows it in the status bar; `kind` names its text in the "errors" group. */
export function report(kind: string, log: string, error: unknown): void {
  console.error(log, error);
  useStatusStore.getState().showFailure({ kind, detail: errorText(error) });
}
