// Making another image of the strip the active one: the settings of the image left are kept in
// its entry, the new image is shown from the strip's cache when it can be, and its own settings
// (its crop fitted to it, or the standard size that fits it when it was never cropped) come back.
// Its neighbours' source previews are fetched ahead, so switching on needs no wait.

import { useFilmstripStore } from '../stores/filmstripStore';
import { fetchSourcePreview, findEntry, restoreEntrySettings, showEntry, snapshotActiveSettings } from './stripEntry';

export function selectImage(id: string): void {
  const strip = useFilmstripStore.getState();
  if (strip.activeImageId === id) return;
  const entry = findEntry(id);
  if (!entry) return;
  snapshotActiveSettings();
  strip.setActiveImageId(id);
  showEntry(entry);
  restoreEntrySettings(entry, true);

  const images = useFilmstripStore.getState().images;
  const at = images.findIndex((image) => image.id === id);
  for (const neighbour of [images[at - 1], images[at + 1]]) {
    if (neighbour && neighbour.thumbnailUrl && !neighbour.sourcePreviewUrl) fetchSourcePreview(neighbour);
  }
}
