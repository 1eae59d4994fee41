import { IMAGE_FILTER } from '../geometry/files';
import { chooseFiles } from './chooseFiles';
import { openImage } from './openImage';
import type { Action } from './action';

/** The header's open button: one file, into the strip as the active image. */
export const openSingleImage: Action = {
  name: 'openSingleImage',
  async run() {
    const [path] = await chooseFiles(IMAGE_FILTER, false);
    if (path) await openImage(path);
  },
};
