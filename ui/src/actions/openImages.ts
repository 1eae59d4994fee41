import { platform } from '../core/platform';
import { IMAGE_FILTER, pathsOf } from '../geometry/files';
import { addImages } from './addImages';
import type { Action } from './action';

/** Opens any number of images into the image list. */
export const openImages: Action = {
  name: 'openImages',
  async run() {
    let answer: string | string[] | null;
    try {
      answer = await platform().openDialog({ multiple: true, filters: [IMAGE_FILTER] });
    } catch (error) {
      console.error('Open dialog failed:', error);
      return;
    }
    const paths = pathsOf(answer);
    if (paths.length > 0) await addImages(paths);
  },
};
