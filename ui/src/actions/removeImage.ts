import { useFilmstripStore } from '../stores/filmstripStore';
import type { Action } from './action';

/** Removes the selected images, or the active one when nothing is selected. */
export const removeImage: Action = {
  name: 'removeImage',
  run() {
    const list = useFilmstripStore.getState();
    if (list.selectedIds.size > 0) {
      for (const id of [...list.selectedIds]) useFilmstripStore.getState().removeImage(id);
      useFilmstripStore.getState().clearSelection();
    } else if (list.activeImageId !== null) {
      list.removeImage(list.activeImageId);
    }
  },
};
