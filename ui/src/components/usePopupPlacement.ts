// Keeps a menu or pop-over inside the window (see geometry/popupPlacement): measured where it
// cannot be squeezed, placed before it is painted, placed again when its content or the window
// changes size.

import { useLayoutEffect, useRef, useState, type CSSProperties } from 'react';
import { placePopup, type Box, type Placement } from '../geometry/popupPlacement';

const same = (a: Placement | null, b: Placement) =>
  a !== null && a.left === b.left && a.top === b.top && a.maxHeight === b.maxHeight;

/**
 * The ref for the pop-up's frame and the style that places it (position fixed). `cap`: the
 * height the pop-up itself stops at and scrolls beyond, if it has one.
 */
export function usePopupPlacement<T extends HTMLElement>(anchor: Box, cap = Infinity) {
  const ref = useRef<T>(null);
  const [placement, setPlacement] = useState<Placement | null>(null);
  const { left, top, right, bottom } = anchor;

  useLayoutEffect(() => {
    const frame = ref.current;
    if (!frame) return;
    const place = () => {
      // The natural height: what is scrolled away counts, borders too.
      const edges = frame.offsetHeight - frame.clientHeight;
      const size = { width: frame.offsetWidth, height: Math.min(cap, frame.scrollHeight + edges) };
      const next = placePopup({ left, top, right, bottom }, size, {
        width: window.innerWidth,
        height: window.innerHeight,
      });
      setPlacement((previous) => (same(previous, next) ? previous : next));
    };
    place();
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(place);
    observer?.observe(frame);
    window.addEventListener('resize', place);
    return () => {
      observer?.disconnect();
      window.removeEventListener('resize', place);
    };
  }, [left, top, right, bottom, cap]);

  const maxHeight = Math.min(cap, placement?.maxHeight ?? Infinity);
  const style: CSSProperties = placement
    ? {
        position: 'fixed',
        left: placement.left,
        top: placement.top,
        maxHeight: Number.isFinite(maxHeight) ? maxHeight : undefined,
        overflowY: Number.isFinite(maxHeight) ? 'auto' : undefined,
      }
    : // Measured first at the window's corner, where nothing narrows it, and not yet shown.
      { position: 'fixed', left: 0, top: 0, visibility: 'hidden' };
  return { ref, style };
}
