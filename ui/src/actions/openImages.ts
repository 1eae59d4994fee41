import { IMAGE_FILTER } from '../geometry/files';
import { addImages } from './addImages';
import { chooseFiles } from './chooseFiles';
import type { Action } from './action';

/** Opens any number of images into the image list. */
export const openImages: Action = {
  name: 'openImages',
  async run() {
    const paths = await chooseFiles(IMAGE_FILTER, true);
    if (paths.length > 0) await addImages(paths);
  },
};
