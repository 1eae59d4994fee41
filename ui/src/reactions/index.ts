// Everything that follows from store changes by itself: appearance, a fresh image's canvas, the
// print-direction marker, the quality report, the previews (dropped when another image becomes
// active), the settings file, the collage's face size and its frames' crops.

import { watchActiveImage } from './activeImage';
import { watchAppearance } from './appearance';
import { watchCollageCrops } from './collageCrops';
import { watchCollageFace } from './collageFace';
import { watchFreshImages } from './freshImage';
import { watchPreviewInputs } from './previewRefresh';
import { watchPrintDirection } from './printDirection';
import { watchQuality } from './quality';
import { watchSettingsSave } from './settingsSave';

let running: (() => void) | null = null;

export function stopReactions(): void {
  running?.();
}

/** Starts the reactions; a second start replaces the first, so they never run twice. */
export function startReactions(): () => void {
  stopReactions();
  const stops = [
    watchAppearance(),
    watchFreshImages(),
    watchPrintDirection(),
    watchQuality(),
    watchActiveImage(),
    watchPreviewInputs(),
    watchSettingsSave(),
    watchCollageFace(),
    watchCollageCrops(),
  ];
  const stop = () => {
    stops.forEach((s) => s());
    if (running === stop) running = null;
  };
  running = stop;
  return stop;
}
