import type { AppMode } from '../core/types';
import { setAppMode } from '../shell/appMode';
import type { Action } from './action';

const switchTo = (mode: AppMode): Action => ({ name: `mode-${mode}`, run: () => setAppMode(mode) });

export const modeSingle = switchTo('single');
export const modeMultipanel = switchTo('multipanel');
export const modeCollage = switchTo('collage');
