// A pointer gesture after its press: moves and the release go to the gesture, Escape ends it.

import { useImageStore } from '../../stores/imageStore';

/**
 * Follows the pointer until release or Escape; the listeners go when the gesture ends. Another
 * image becoming active meanwhile ends it as Escape does: what it drags belongs to the other.
 */
export function followPointer(
  onMove: (e: PointerEvent) => void,
  onRelease: (e: PointerEvent) => void,
  onEscape: () => void,
): void {
  const image = useImageStore.getState().info?.path;
  const stillShown = () => useImageStore.getState().info?.path === image;
  const stop = () => {
    window.removeEventListener('pointermove', move);
    window.removeEventListener('pointerup', up);
    window.removeEventListener('keydown', key, true);
  };
  const escape = () => {
    stop();
    onEscape();
  };
  const move = (e: PointerEvent) => (stillShown() ? onMove(e) : escape());
  const up = (e: PointerEvent) => {
    if (!stillShown()) return escape();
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
  window.addEventListener('keydown', key, true);
}
