// Opening one image (the header's open button, a recent file): it joins the strip, or is found
// there, and becomes the active image with its own settings.

import { useFilmstripStore } from '../stores/filmstripStore';
import { addImages } from './addImages';
import { selectImage } from './selectImage';

const entryOf = (path: string) => useFilmstripStore.getState().images.find((image) => image.path === path);

export async function openImage(path: string): Promise<void> {
  const known = entryOf(path);
  if (known) {
    selectImage(known.id);
    return;
  }
  // The entry is in the strip as soon as the call returns to its first wait.
  const adding = addImages([path]);
  const added = entryOf(path);
  if (added) selectImage(added.id);
  await adding;
}
