// Collage intents that reach beyond the collage store: templates the core keeps, laying a
// template out on the job's canvas, the preview view, and pictures leaving the image strip.

import * as core from '../core/commands';
import { report, request } from '../core/request';
import type { CollageTemplate } from '../core/types';
import { BUILT_IN_TEMPLATES } from '../collage/builtInTemplates';
import { record } from '../history/undo';
import { refreshCollagePreview } from '../reactions/collagePreview';
import { useCatalogueStore } from '../stores/catalogueStore';
import { useCollageStore } from '../stores/collageStore';
import { useJobStore } from '../stores/jobStore';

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
export function forgetCollageImages(isGone: (imageId: string) => boolean): void {
  const collage = useCollageStore.getState();
  for (const item of collage.items) {
    if (item.imageId && isGone(item.imageId)) collage.updateItem(item.id, { imageId: null, cropRect: null });
  }
  if (collage.backgroundImageId && isGone(collage.backgroundImageId)) collage.setBackgroundImage(null);
}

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
  try {
    await core.saveCollageTemplate(template);
  } catch (error) {
    report('collageTemplateSave', 'Failed to save collage template:', error);
    return;
  }
  const catalogue = useCatalogueStore.getState();
  const templates = catalogue.collageTemplates;
  const at = templates.findIndex((t) => t.id === template.id);
  catalogue.setCollageTemplates(
    at >= 0 ? templates.map((t, i) => (i === at ? template : t)) : [...templates, template],
  );
}

export async function deleteCollageTemplate(id: string): Promise<void> {
  try {
    await core.deleteCollageTemplate(id);
  } catch (error) {
    report('collageTemplateDelete', 'Failed to delete collage template:', error);
    return;
  }
  const catalogue = useCatalogueStore.getState();
  catalogue.setCollageTemplates(catalogue.collageTemplates.filter((t) => t.id !== id));
}
