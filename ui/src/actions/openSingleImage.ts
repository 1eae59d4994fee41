import { platform } from '../core/platform';
import { IMAGE_FILTER } from '../geometry/files';
import { openImage } from './openImage';
import type { Action } from './action';

/** The header's open button: one file, into the strip as the active image. */
export const openSingleImage: Action = {
  name: 'openSingleImage',
  async run() {
    let answer: string | string[] | null;
    try {
      answer = await platform().openDialog({ multiple: false, filters: [IMAGE_FILTER] });
    } catch (error) {
      console.error('Open dialog failed:', error);
      return;
    }
    const path = Array.isArray(answer) ? answer[0] : answer;
    if (path) await openImage(path);
  },
};
