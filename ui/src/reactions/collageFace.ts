// The collage follows the canvas: while the collage is edited, a change of the job's face size
// scales the frames from the face they were laid out on to the new one. The face is part of the
// collage's undo state, so an undo that puts a canvas size back puts the frames of that size back
// with it, and nothing is scaled a second time. Coming back to the collage from another mode, the
// frames stay as they are on the face found there.

import { useCollageStore } from '../stores/collageStore';
import { useJobStore } from '../stores/jobStore';
import { useShellStore } from '../stores/shellStore';
import { watch } from './watch';

function followCanvasSize(rescale: boolean): void {
  const { widthMm, heightMm } = useJobStore.getState().settings.config;
  const c = useCollageStore.getState();
  if (c.faceWidthMm === widthMm && c.faceHeightMm === heightMm) return;
  if (rescale && c.items.length > 0 && c.faceWidthMm !== null && c.faceHeightMm !== null) {
    c.rescaleItems(c.faceWidthMm, c.faceHeightMm, widthMm, heightMm);
  }
  useCollageStore.getState().setFace(widthMm, heightMm);
}

export function watchCollageFace(): () => void {
  let mode = useShellStore.getState().appMode;
  if (mode === 'collage') followCanvasSize(false);
  return watch(
    [useJobStore, useCollageStore, useShellStore],
    () => {
      const { widthMm, heightMm } = useJobStore.getState().settings.config;
      const c = useCollageStore.getState();
      return [useShellStore.getState().appMode, widthMm, heightMm, c.faceWidthMm, c.faceHeightMm];
    },
    () => {
      const next = useShellStore.getState().appMode;
      const entering = next !== mode;
      mode = next;
      if (next === 'collage') followCanvasSize(!entering);
    },
  );
}
