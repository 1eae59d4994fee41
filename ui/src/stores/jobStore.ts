// The settings of the job being edited: the active image's canvas, crop and print aids, and the
// shared backside and multi-panel layout. State and plain setters only; what a change sets off
// (previews, quality check, saving) follows from subscriptions, undo from the history.

import { create } from 'zustand';
import type { CanvasConfig } from '../core/types';
import {
  DEFAULT_JOB_SETTINGS,
  type ImageSettings,
  type JobSettings,
  type MultiPanelSettings,
} from '../settings/jobSettings';

export interface JobState {
  settings: JobSettings;
  /** The preset last applied or saved; only a selection, the settings may differ from it since. */
  activePresetId: string | null;
  /**
   * While collage mode holds the job: the settings the mode before it had, which images opened
   * meanwhile start from and which that mode gets back without an image. Null outside collage mode.
   */
  beforeCollage: ImageSettings | null;

  /** Replaces the given members of the settings. */
  change(patch: Partial<JobSettings>): void;
  /** Replaces the given fields of the canvas configuration. */
  changeCanvas(patch: Partial<CanvasConfig>): void;
  changeMultiPanel(patch: Partial<MultiPanelSettings>): void;
  setActivePresetId(id: string | null): void;
  setBeforeCollage(settings: ImageSettings | null): void;
}

export const useJobStore = create<JobState>()((set, get) => ({
  settings: DEFAULT_JOB_SETTINGS,
  activePresetId: null,
  beforeCollage: null,

  change(patch) {
    set({ settings: { ...get().settings, ...patch } });
  },

  changeCanvas(patch) {
    const settings = get().settings;
    set({ settings: { ...settings, config: { ...settings.config, ...patch } } });
  },

  changeMultiPanel(patch) {
    const settings = get().settings;
    set({ settings: { ...settings, multiPanel: { ...settings.multiPanel, ...patch } } });
  },

  setActivePresetId(activePresetId) {
    set({ activePresetId });
  },

  setBeforeCollage(beforeCollage) {
    set({ beforeCollage });
  },
}));

/** What the undo history keeps of this store and puts back. */
export const jobUndoable = {
  capture: (): JobSettings => useJobStore.getState().settings,
  restore: (settings: JobSettings) => useJobStore.setState({ settings }),
};
