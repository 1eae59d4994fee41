// A pointer gesture after its press, for every editor (crop, panels, collage): moves and the
// release go to the gesture, Escape ends it and the editor puts back what it changed.

import { useImageStore } from '../../stores/imageStore';

/** While the image shown at the press is still the one shown: what a crop or panel drag edits. */
export function sameImageShown(): () => boolean {
  const image = useImageStore.getState().info?.path;
  return () => useImageStore.getState().info?.path === image;
}

/**
 * Follows the pointer until release or Escape; the listeners go when the gesture ends. When what
 * it edits is gone meanwhile (`lasts` turns false: another image became active), or the pointer
 * is taken away (pointercancel), the gesture ends as on Escape.
 */
export function followPointer(
  onMove: (e: PointerEvent) => void,
  onRelease: (e: PointerEvent) => void,
  onEscape: () => void,
  lasts: () => boolean = sameImageShown(),
): void {
  const stop = () => {
    window.removeEventListener('pointermove', move);
    window.removeEventListener('pointerup', up);
    window.removeEventListener('pointercancel', escape);
    window.removeEventListener('keydown', key, true);
  };
  const escape = () => {
    stop();
    onEscape();
  };
  const move = (e: PointerEvent) => (lasts() ? onMove(e) : escape());
  const up = (e: PointerEvent) => {
    if (!lasts()) return escape();
    stop();
    onRelease(e);
  };
  const key = (e: KeyboardEvent) => {
    if (e.key !== 'Escape') return;
    e.preventDefault();
    e.stopPropagation();
    escape();
  };
  window.addEventListener('pointermove', move);
  window.addEventListener('pointerup', up);
  window.addEventListener('pointercancel', escape);
  window.addEventListener('keydown', key, true);
}
