// Canvas presets: applying one (one undo step, and the working mode it was made in), saving the
// settings as a new one, updating and deleting a user preset.

import * as core from '../core/commands';
import { perform, request } from '../core/request';
import type { AppMode, Preset } from '../core/types';
import { record } from '../history/undo';
import { presetFromSettings } from '../settings/presets';
import { useCatalogueStore } from '../stores/catalogueStore';
import { useJobStore } from '../stores/jobStore';
import { usePreviewStore } from '../stores/previewStore';
import { useShellStore } from '../stores/shellStore';
import { useViewStore } from '../stores/viewStore';
import { centeredCropForActiveImage } from './jobSettings';
import { autoArrangePanels } from './multiPanel';
import { setAppMode } from './switchMode';

const job = () => useJobStore.getState();

export async function loadPresets(): Promise<void> {
  const answer = await request('presets', core.listPresets, { log: 'Failed to load presets:' });
  if (answer.status === 'done') useCatalogueStore.getState().setPresets(answer.value);
}

function presetMode(preset: Preset): AppMode {
  return preset.appMode === 'collage' ? 'collage' : preset.multiPanel ? 'multipanel' : 'single';
}

export function applyPreset(preset: Preset): void {
  // The mode first, so that the preset's wrap method is not replaced by the one the mode kept.
  const mode = presetMode(preset);
  if (useShellStore.getState().appMode !== mode) setAppMode(mode);
  const step = record('applyPreset', () => {
    const s = job().settings;
    const multi = preset.multiPanel;
    job().change({
      config: {
        widthMm: preset.widthMm,
        heightMm: preset.heightMm,
        frameDepthMm: preset.frameDepthMm,
        overlapMm: preset.overlapMm,
        backMarginMm: preset.backMarginMm,
        wrapMethod: preset.wrapMethod,
        outputDpi: preset.outputDpi,
      },
      feather: preset.feather,
      crop: centeredCropForActiveImage(preset.widthMm, preset.heightMm),
      multiPanel: multi
        ? { enabled: true, config: multi, arrangement: preset.panelArrangement ?? s.multiPanel.arrangement }
        : { ...s.multiPanel, enabled: false },
    });
  });
  job().setActivePresetId(preset.id);
  if (preset.multiPanel) {
    const view = useViewStore.getState();
    view.setActivePanelIndex(null);
    view.setSelectedPanelIndices(new Set());
    view.setPreviewPanelIndex(0);
    usePreviewStore.getState().change({ panelPreviewUrls: preset.multiPanel.panels.map(() => null) });
    if (!preset.panelArrangement) void autoArrangePanels(step);
  }
}

/** Saves the settings as a new user preset and makes it the active one; true once stored. */
export async function savePresetAs(name: string, description: string): Promise<boolean> {
  const id = `user-${Date.now()}`;
  const preset = presetFromSettings(id, name, description, job().settings, useShellStore.getState().appMode);
  if (!(await perform('presetSave', 'Failed to save preset:', () => core.savePreset(preset)))) return false;
  await loadPresets();
  job().setActivePresetId(id);
  return true;
}

/**
 * Overwrites a user preset with the settings: stored as a new preset under the old name and
 * description, and the old one deleted only once the new one is safely stored.
 */
export async function updatePreset(preset: Preset): Promise<void> {
  if (preset.isBuiltIn) return;
  if (await savePresetAs(preset.name, preset.description ?? '')) await deletePreset(preset.id);
}

export async function deletePreset(id: string): Promise<void> {
  if (!(await perform('presetDelete', 'Failed to delete preset:', () => core.deletePreset(id)))) return;
  await loadPresets();
  if (job().activePresetId === id) job().setActivePresetId(null);
}
