// The recently opened files, which the core keeps.

import * as core from '../core/commands';
import { request } from '../core/request';
import { useCatalogueStore } from '../stores/catalogueStore';

export async function loadRecentFiles(): Promise<void> {
  const answer = await request('recentFiles', core.getRecentFiles, { log: 'Failed to load recent files:' });
  if (answer.status === 'done') useCatalogueStore.getState().setRecentFiles(answer.value);
}

/** The core answers the new list, newest first. */
export async function addRecentFile(path: string): Promise<void> {
  const answer = await request('recentFiles', () => core.addRecentFile(path), { log: 'Failed to add recent file:' });
  if (answer.status === 'done') useCatalogueStore.getState().setRecentFiles(answer.value);
}
