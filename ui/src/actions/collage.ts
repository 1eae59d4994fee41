// Collage intents: every edit of the layout as one undo step (a pointer gesture as one step from
// press to release), templates the core keeps, laying a template out on the job's canvas, the
// preview view, frames filled from a file dialog, and pictures leaving the image strip.

import i18next from 'i18next';
import * as core from '../core/commands';
import { perform, request } from '../core/request';
import type { CollageTemplate, CollageTemplateItem, CropRect } from '../core/types';
import type { AlignMode, Axis, MatchMode } from '../collage/arrange';
import { BUILT_IN_TEMPLATES } from '../collage/builtInTemplates';
import { templateArea } from '../collage/frameGeometry';
import { IMAGE_FILTER } from '../geometry/files';
import { begin, cancel, commit, record } from '../history/undo';
import { refreshCollagePreview } from '../previews/collagePreview';
import { useCatalogueStore } from '../stores/catalogueStore';
import { useCollageStore, type CollageItem } from '../stores/collageStore';
import { useFilmstripStore } from '../stores/filmstripStore';
import { useJobStore } from '../stores/jobStore';
import { addImages } from './addImages';
import { chooseFiles } from './chooseFiles';
import { snapshotActiveSettings } from './stripEntry';

const collage = () => useCollageStore.getState();

// ---- Edits of the layout, each one undo step ----

/** The sidebar's "Add frame": 100 x 100 mm at (10, 10). */
export function addCollageFrame(): void {
  record('addItem', () => collage().addItem({ x: 10, y: 10, widthMm: 100, heightMm: 100 }));
}

export function removeCollageItem(id: string): void {
  record('removeItem', () => collage().removeItem(id));
}

export function removeSelectedCollageItems(): void {
  record('removeSelectedItems', () => collage().removeSelectedItems());
}

export function updateCollageItem(id: string, patch: Partial<CollageItem>): void {
  // One frame's one field is one control: its quick edits fold together, another field's do not.
  record('updateItem', () => collage().updateItem(id, patch), `${id} ${Object.keys(patch).sort().join(' ')}`);
}

export function moveSelectedCollageItems(dx: number, dy: number): void {
  record('moveSelectedItems', () => collage().moveSelectedItems(dx, dy));
}

export function duplicateSelectedCollageItems(): void {
  record('duplicateSelectedItems', () => collage().duplicateSelectedItems());
}

export function assignCollageImage(frameId: string, imageId: string | null): void {
  record('assignImage', () => collage().assignImage(frameId, imageId));
}

export function setCollageItemCrop(id: string, crop: CropRect): void {
  record('setItemCrop', () => collage().setItemCrop(id, crop));
}

export function alignCollageItems(mode: AlignMode): void {
  record('alignItems', () => collage().alignItems(mode));
}

export function distributeCollageItems(axis: Axis): void {
  record('distributeItems', () => collage().distributeItems(axis));
}

export function matchCollageItemSizes(mode: MatchMode): void {
  record('matchItemSizes', () => collage().matchItemSizes(mode));
}

export type ZOrderMove = 'bringToFront' | 'sendToBack' | 'bringForward' | 'sendBackward';

export function moveCollageItemInStack(id: string, move: ZOrderMove): void {
  record(move, () => collage()[move](id));
}

export function setCollageBackgroundColor(color: string): void {
  record('setBackgroundColor', () => collage().setBackgroundColor(color));
  void refreshCollagePreview();
}

export function setCollageBackgroundImage(imageId: string | null): void {
  record('setBackgroundImage', () => collage().setBackgroundImage(imageId));
  void refreshCollagePreview();
}

export function setCollagePadding(mm: number): void {
  record('setCanvasPadding', () => collage().setCanvasPadding(mm));
}

/** Leaving the background's adjusting renders the preview with its new place. */
export function setCollageEditingBackground(editing: boolean): void {
  if (!editing) void refreshCollagePreview();
  collage().setEditingBackground(editing);
}

/** A frame becomes the active one; the image strip gives up its own active image and selection. */
export function activateCollageFrame(id: string): void {
  collage().setActiveItem(id);
  const strip = useFilmstripStore.getState();
  if (strip.activeImageId !== null || strip.selectedIds.size > 0) {
    snapshotActiveSettings();
    strip.setActiveImageId(null);
    strip.clearSelection();
  }
}

// ---- Pointer gestures: one undo step from press to release ----

export const beginCollageGesture = begin;
export const endCollageGesture = commit;
export const cancelCollageGesture = cancel;

/**
 * The double-click on an empty frame: one image chosen in the file dialog joins the image strip
 * and fills the frame, once it loaded (an image that fails to load fills nothing).
 */
export async function fillFrameFromFile(frameId: string): Promise<void> {
  const [path] = await chooseFiles(IMAGE_FILTER, false);
  if (!path) return;
  await addImages([path]);
  const image = useFilmstripStore.getState().images.find((i) => i.path === path);
  if (image?.info && collage().items.some((item) => item.id === frameId)) assignCollageImage(frameId, image.id);
}

// ---- Templates made from the layout ----

/**
 * The layout as template slots: fractions of the area a template is laid out on (the face inside
 * its padding), so that applying the template gives this layout back. Optional values only when set.
 */
export function layoutSlots(
  items: readonly CollageItem[],
  faceWidthMm: number,
  faceHeightMm: number,
  paddingMm: number,
): CollageTemplateItem[] {
  const area = templateArea(faceWidthMm, faceHeightMm, paddingMm);
  return items.map((item) => ({
    x: (item.x - area.x) / area.widthMm,
    y: (item.y - area.y) / area.heightMm,
    width: item.widthMm / area.widthMm,
    height: item.heightMm / area.heightMm,
    ...(item.rotation !== 0 ? { rotation: item.rotation } : {}),
    ...(item.border ? { border: item.border } : {}),
    ...(item.shadow ? { shadow: item.shadow } : {}),
    ...(item.opacity < 1 ? { opacity: item.opacity } : {}),
  }));
}

function currentSlots(): CollageTemplateItem[] {
  const { widthMm, heightMm } = useJobStore.getState().settings.config;
  return layoutSlots(collage().items, widthMm, heightMm, collage().canvasPaddingMm);
}

/** The strip's "+": the layout as a new user template named after the count of user templates. */
export async function saveLayoutAsTemplate(now: number = Date.now()): Promise<void> {
  if (collage().items.length === 0) return;
  const userCount = useCatalogueStore.getState().collageTemplates.filter((t) => !t.isBuiltIn).length;
  await saveCollageTemplate({
    id: `user-${now}`,
    name: `${i18next.t('collage.templates')} ${userCount + 1}`,
    isBuiltIn: false,
    items: currentSlots(),
    defaultGapMm: 5,
  });
}

/** A user template takes the current layout, keeping its id, name and gap. */
export async function updateTemplateFromLayout(template: CollageTemplate): Promise<void> {
  await saveCollageTemplate({ ...template, items: currentSlots() });
}

export const DEFAULT_COLLAGE_TEMPLATE = 'grid-2x2';

function layOut(template: CollageTemplate): void {
  const { widthMm, heightMm } = useJobStore.getState().settings.config;
  useCollageStore.getState().applyTemplate(template, widthMm, heightMm);
}

export function applyCollageTemplate(template: CollageTemplate): void {
  record('applyTemplate', () => layOut(template));
}

/** An empty collage starts from the 2 × 2 grid (or the first template there is). */
export function applyDefaultCollageTemplate(): void {
  if (useCollageStore.getState().items.length > 0) return;
  const templates = useCatalogueStore.getState().collageTemplates;
  const template = templates.find((t) => t.id === DEFAULT_COLLAGE_TEMPLATE) ?? templates[0];
  if (template) layOut(template);
}

export function setCollageViewMode(mode: 'editor' | 'preview'): void {
  useCollageStore.getState().setCollageViewMode(mode);
  if (mode === 'preview') void refreshCollagePreview();
}

/** Frames and the background lose pictures of images that left the strip. */
/** The built-ins, then the user's templates; on failure only the built-ins, without a word. */
export async function loadCollageTemplates(): Promise<void> {
  const answer = await request('collageTemplates', core.listCollageTemplates, {
    log: 'Failed to load collage templates:',
    silent: true,
  });
  if (answer.status === 'stale') return;
  if (answer.status === 'failed') console.error('Failed to load collage templates:', answer.error);
  const user = answer.status === 'done' && Array.isArray(answer.value) ? answer.value : [];
  useCatalogueStore.getState().setCollageTemplates([...BUILT_IN_TEMPLATES, ...user]);
}

export async function saveCollageTemplate(template: CollageTemplate): Promise<void> {
  const done = await perform('collageTemplateSave', 'Failed to save collage template:', () =>
    core.saveCollageTemplate(template),
  );
  if (!done) return;
  const catalogue = useCatalogueStore.getState();
  const templates = catalogue.collageTemplates;
  const at = templates.findIndex((t) => t.id === template.id);
  catalogue.setCollageTemplates(
    at >= 0 ? templates.map((t, i) => (i === at ? template : t)) : [...templates, template],
  );
}

export async function deleteCollageTemplate(id: string): Promise<void> {
  const done = await perform('collageTemplateDelete', 'Failed to delete collage template:', () =>
    core.deleteCollageTemplate(id),
  );
  if (!done) return;
  const catalogue = useCatalogueStore.getState();
  catalogue.setCollageTemplates(catalogue.collageTemplates.filter((t) => t.id !== id));
}
