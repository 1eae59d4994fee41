// The logos the core keeps for the white margin: listing, adding from a file, changing the
// position, size or opacity of one, deleting, and choosing the job's logo.

import * as core from '../core/commands';
import { perform, report, request } from '../core/request';
import type { LogoProfile } from '../core/types';
import { fileNameOf } from '../geometry/files';
import { useCatalogueStore } from '../stores/catalogueStore';
import { useFilmstripStore } from '../stores/filmstripStore';
import { useJobStore } from '../stores/jobStore';
import { chooseFiles } from './chooseFiles';
import { setSelectedLogoProfile } from './jobSettings';

export const LOGO_FILTER = { name: 'Images', extensions: ['png', 'jpg', 'jpeg', 'webp'] };

const selected = () => useJobStore.getState().settings.selectedLogoProfile;

/** Shows a logo the store changed (or no logo) as the job's, without an undo step of its own. */
function keepSelected(profile: LogoProfile | null): void {
  useJobStore.getState().change({ selectedLogoProfile: profile });
}

/**
 * Reloads the list. Every image's chosen logo follows what is stored: a changed logo is taken as
 * stored, one no longer stored is no longer chosen.
 */
export async function loadLogos(): Promise<void> {
  const answer = await request('logos', core.listLogos, { log: 'Failed to load logos:' });
  if (answer.status !== 'done') return;
  useCatalogueStore.getState().setLogos(answer.value);
  const byId = new Map(answer.value.map((logo) => [logo.id, logo]));
  // The stored logo in place of a chosen one, or undefined when the choice is still as stored.
  const asStored = (chosen: LogoProfile | null): LogoProfile | null | undefined => {
    if (!chosen) return undefined;
    const logo = byId.get(chosen.id) ?? null;
    return logo && JSON.stringify(logo) === JSON.stringify(chosen) ? undefined : logo;
  };
  const active = asStored(selected());
  if (active !== undefined) keepSelected(active);
  const strip = useFilmstripStore.getState();
  const images = strip.images.map((image) => {
    const logo = asStored(image.settings.selectedLogoProfile);
    return logo === undefined ? image : { ...image, settings: { ...image.settings, selectedLogoProfile: logo } };
  });
  if (images.some((image, i) => image !== strip.images[i])) strip.setImages(images, strip.activeImageId);
}

/** The name of a logo added from a file: the file name without its extension. */
export function logoNameOf(path: string): string {
  const name = fileNameOf(path);
  const dot = name.lastIndexOf('.');
  return (dot > 0 ? name.slice(0, dot) : name) || 'Logo';
}

/** Asks for a logo file; the added logo becomes the chosen one. True once one was added. */
export async function addLogoFromFile(): Promise<boolean> {
  const [path] = await chooseFiles(LOGO_FILTER, false);
  if (!path) return false;
  let profile: LogoProfile;
  try {
    profile = await core.uploadLogo(path, logoNameOf(path));
  } catch (error) {
    report('logoUpload', 'Upload failed:', error);
    return false;
  }
  setSelectedLogoProfile(profile);
  await loadLogos();
  return true;
}

export function chooseLogo(profile: LogoProfile): void {
  setSelectedLogoProfile(selected()?.id === profile.id ? null : profile);
}

/** Stores a changed logo (position, size, opacity) and shows it as the chosen one. */
export async function updateLogo(profile: LogoProfile): Promise<void> {
  if (!(await perform('logoUpdate', 'Update failed:', () => core.updateLogo(profile)))) return;
  if (selected()?.id === profile.id || selected() === null) keepSelected(profile);
  await loadLogos();
}

export async function deleteLogo(id: string): Promise<void> {
  if (!(await perform('logoDelete', 'Delete failed:', () => core.deleteLogo(id)))) return;
  if (selected()?.id === id) keepSelected(null);
  await loadLogos();
}
