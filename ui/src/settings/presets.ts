// Presets against the job: a preset made from the settings, and whether the settings still match one.

import type { AppMode, Preset } from '../core/types';
import type { JobSettings } from './jobSettings';

/** A user preset of the settings as they stand; multi-panel parts only while multi-panel is on. */
export function presetFromSettings(
  id: string,
  name: string,
  description: string,
  s: JobSettings,
  appMode: AppMode | null,
): Preset {
  const { config } = s;
  return {
    id,
    name,
    description: description ? description : null,
    widthMm: config.widthMm,
    heightMm: config.heightMm,
    frameDepthMm: config.frameDepthMm,
    overlapMm: config.overlapMm,
    backMarginMm: config.backMarginMm,
    wrapMethod: config.wrapMethod,
    outputDpi: config.outputDpi,
    feather: s.feather,
    isBuiltIn: false,
    multiPanel: s.multiPanel.enabled ? s.multiPanel.config : null,
    panelArrangement: s.multiPanel.enabled ? s.multiPanel.arrangement : null,
    appMode,
  };
}

/** Whether the canvas or the feather differ from the preset; multi-panel parts are not compared. */
export function presetDiffers(preset: Preset, s: Pick<JobSettings, 'config' | 'feather'>): boolean {
  const c = s.config;
  return (
    preset.widthMm !== c.widthMm ||
    preset.heightMm !== c.heightMm ||
    preset.frameDepthMm !== c.frameDepthMm ||
    preset.overlapMm !== c.overlapMm ||
    preset.backMarginMm !== c.backMarginMm ||
    preset.outputDpi !== c.outputDpi ||
    preset.feather !== s.feather ||
    JSON.stringify(preset.wrapMethod) !== JSON.stringify(c.wrapMethod)
  );
}
