// Subscriptions that act when a chosen set of values changes, compared one by one by identity:
// records are replaced, never changed in place, so a new value means a change.

type Cleanup = () => void;

interface Subscribable {
  subscribe(listener: () => void): Cleanup;
}

/** Calls `onChange` whenever one of the values `read` returns differs from the last ones. */
export function watch(stores: readonly Subscribable[], read: () => readonly unknown[], onChange: () => void): Cleanup {
  let last = read();
  const check = () => {
    const next = read();
    if (next.length === last.length && next.every((v, i) => Object.is(v, last[i]))) return;
    last = next;
    onChange();
  };
  const unsubscribes = stores.map((store) => store.subscribe(check));
  return () => unsubscribes.forEach((unsubscribe) => unsubscribe());
}
