// The open dialog as the intents that take files ask it: the chosen paths, none when it was
// cancelled or could not be shown (that failure is only logged: nothing was asked of the core).

import { platform, type DialogFilter } from '../core/platform';
import { pathsOf } from '../geometry/files';

export async function chooseFiles(filter: DialogFilter, multiple: boolean): Promise<string[]> {
  try {
    return pathsOf(await platform().openDialog({ multiple, filters: [filter] }));
  } catch (error) {
    console.error('Open dialog failed:', error);
    return [];
  }
}
