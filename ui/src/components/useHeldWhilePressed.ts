// Content whose height follows a value (a list of notes) moves everything below it. A field
// commits on blur, which happens during the press of the next click, so an answer arriving
// between press and release would move the button away from the pointer and the click would
// land nowhere. While a press that such a change would move is held, the content keeps the value
// it showed at the press and takes the newest one once the click is through.

import { useEffect, useRef, useState } from 'react';

function scrollingArea(element: Element): Element | null {
  for (let e = element.parentElement; e; e = e.parentElement) {
    const overflow = getComputedStyle(e).overflowY;
    if (overflow === 'auto' || overflow === 'scroll') return e;
  }
  return null;
}

/** Whether a change of `element`'s height moves `target`: it comes after it in the same scrolling area. */
export function movesWith(element: Element, target: Node): boolean {
  if (element.contains(target)) return false;
  if (!(element.compareDocumentPosition(target) & Node.DOCUMENT_POSITION_FOLLOWING)) return false;
  const area = scrollingArea(element);
  return area === null || area.contains(target);
}

/**
 * `value`, held while a press on something below the element behind the returned ref lasts.
 * `T` must change identity when it changes (a record from a store, a primitive).
 */
export function useHeldWhilePressed<T, E extends HTMLElement = HTMLDivElement>(value: T) {
  const ref = useRef<E>(null);
  const [pressed, setPressed] = useState(false);
  const [shown, setShown] = useState(value);
  if (!pressed && shown !== value) setShown(value);

  useEffect(() => {
    let release: ReturnType<typeof setTimeout> | undefined;
    const press = (event: PointerEvent) => {
      const element = ref.current;
      if (!element || !(event.target instanceof Node) || !movesWith(element, event.target)) return;
      clearTimeout(release);
      setPressed(true);
    };
    // The click follows the release in the same task: let it through first.
    const up = () => {
      clearTimeout(release);
      release = setTimeout(() => setPressed(false));
    };
    window.addEventListener('pointerdown', press, true);
    window.addEventListener('pointerup', up, true);
    window.addEventListener('pointercancel', up, true);
    window.addEventListener('blur', up);
    return () => {
      clearTimeout(release);
      window.removeEventListener('pointerdown', press, true);
      window.removeEventListener('pointerup', up, true);
      window.removeEventListener('pointercancel', up, true);
      window.removeEventListener('blur', up);
    };
  }, []);

  return [ref, pressed ? shown : value] as const;
}
