// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Preset } from '../core/types';
import { historyEntries, undo } from '../history/undo';
import { presetDiffers } from '../settings/presets';
import { resetStores, showImage } from '../testing/stores';
import { useJobStore } from '../stores/jobStore';
import { usePreferencesStore } from '../stores/preferencesStore';
import { useShellStore } from '../stores/shellStore';
import { useStatusStore } from '../stores/statusStore';
import { applyPreset, deletePreset, savePresetAs, updatePreset } from './presets';

const job = () => useJobStore.getState();
const preset: Preset = {
  id: 'builtin-galerie-gross',
  name: 'Galerie 100×70',
  description: null,
  widthMm: 1000,
  heightMm: 700,
  frameDepthMm: 38,
  overlapMm: 3,
  backMarginMm: 20,
  wrapMethod: { type: 'mirror' },
  outputDpi: 300,
  feather: 3,
  isBuiltIn: true,
};

afterEach(() => vi.restoreAllMocks());

describe('applying a preset', () => {
  it('sets the canvas, crops to its aspect, leaves multi-panel and is one undo step', () => {
    resetStores({ check_quality: {}, save_settings: null, calculate_panel_arrangement: null }, 'multipanel');
    job().changeMultiPanel({ enabled: true });
    showImage();
    applyPreset(preset);
    expect(job().settings.config).toMatchObject({ widthMm: 1000, heightMm: 700, frameDepthMm: 38 });
    expect(job().activePresetId).toBe(preset.id);
    expect(job().settings.crop).toEqual({ x: 143, y: 0, width: 5714, height: 4000 });
    expect(job().settings.multiPanel.enabled).toBe(false);
    expect(useShellStore.getState().appMode).toBe('single');
    expect(historyEntries().undo.map((e) => e.label)).toEqual(['applyPreset']);
    undo();
    expect(job().settings.config.widthMm).toBe(600);
  });

  it('switches to the mode it was made in and keeps its own wrap method there', () => {
    resetStores({ check_quality: {}, save_settings: null });
    usePreferencesStore.getState().setModeWrapMethods({ collage: { type: 'stretch' } });
    applyPreset({
      ...preset,
      id: 'user-1',
      isBuiltIn: false,
      appMode: 'collage',
      wrapMethod: { type: 'averageColor' },
    });
    expect(useShellStore.getState().appMode).toBe('collage');
    expect(job().settings.config.wrapMethod).toEqual({ type: 'averageColor' });
  });

  it('a multi-panel preset brings its panels and arrangement', () => {
    resetStores({ check_quality: {}, save_settings: null });
    const multiPanel = {
      panels: [0, 1].map((index) => ({ index, widthMm: 300, heightMm: 600 })),
      layout: { type: 'vertical' as const },
      gapMm: 20,
    };
    const panelArrangement = { rects: [], groupX: 0, groupY: 0, groupWidth: 0, groupHeight: 0 };
    applyPreset({ ...preset, multiPanel, panelArrangement });
    expect(useShellStore.getState().appMode).toBe('multipanel');
    expect(job().settings.multiPanel).toEqual({ enabled: true, config: multiPanel, arrangement: panelArrangement });
  });
});

describe('saving, updating and deleting presets', () => {
  it('saving the settings stores a user preset and makes it active', async () => {
    vi.spyOn(Date, 'now').mockReturnValue(1700000000000);
    const fake = resetStores({ save_preset: null, list_presets: [] });
    await savePresetAs('Mine', '');
    expect(fake.callsOf('save_preset')[0].preset).toMatchObject({
      id: 'user-1700000000000',
      name: 'Mine',
      description: null,
      widthMm: 600,
      isBuiltIn: false,
      multiPanel: null,
      panelArrangement: null,
      appMode: 'single',
    });
    expect(fake.callsOf('list_presets')).toHaveLength(1);
    expect(job().activePresetId).toBe('user-1700000000000');
  });

  it('an update stores the new preset first and deletes the old one only after that', async () => {
    vi.spyOn(Date, 'now').mockReturnValue(1700000000000);
    const fake = resetStores({ save_preset: null, delete_preset: null, list_presets: [] });
    const mine = { ...preset, id: 'user-1', name: 'Mine', description: 'Client A', isBuiltIn: false };
    await updatePreset(mine);
    expect(fake.calls.map((c) => c.command).filter((c) => c !== 'list_presets')).toEqual([
      'save_preset',
      'delete_preset',
    ]);
    expect(fake.callsOf('save_preset')[0].preset).toMatchObject({ name: 'Mine', description: 'Client A' });
    expect(fake.callsOf('delete_preset')).toEqual([{ presetId: 'user-1' }]);
    expect(job().activePresetId).toBe('user-1700000000000');
  });

  it('an update whose save fails keeps the old preset and says so', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const fake = resetStores({
      save_preset: () => {
        throw 'disk full';
      },
      delete_preset: null,
    });
    job().setActivePresetId('user-1');
    await updatePreset({ ...preset, id: 'user-1', isBuiltIn: false });
    expect(fake.callsOf('delete_preset')).toEqual([]);
    expect(job().activePresetId).toBe('user-1');
    expect(useStatusStore.getState().failure).toEqual({ kind: 'presetSave', detail: 'disk full' });
  });

  it('deleting the active preset clears it', async () => {
    const fake = resetStores({ delete_preset: null, list_presets: [] });
    job().setActivePresetId('user-1');
    await deletePreset('user-1');
    expect(fake.callsOf('delete_preset')).toEqual([{ presetId: 'user-1' }]);
    expect(job().activePresetId).toBeNull();
  });
});

describe('presetDiffers', () => {
  const config = {
    widthMm: 1000,
    heightMm: 700,
    frameDepthMm: 38,
    overlapMm: 3,
    backMarginMm: 20,
    wrapMethod: { type: 'mirror' as const },
    outputDpi: 300,
  };
  it.each([
    ['nothing changed', {}, 3, false],
    ['the overlap', { overlapMm: 4 }, 3, true],
    ['the resolution', { outputDpi: 600 }, 3, true],
    ['the wrap colour', { wrapMethod: { type: 'solidColor', color: '#000000' } }, 3, true],
    ['the feather', {}, 4, true],
  ] as const)('%s: differs %s', (_name, change, feather, differs) => {
    expect(presetDiffers(preset, { config: { ...config, ...change } as never, feather })).toBe(differs);
  });

  it('multi-panel parts are not compared', () => {
    const multiPanel = { panels: [], layout: { type: 'horizontal' as const }, gapMm: 0 };
    expect(presetDiffers({ ...preset, multiPanel }, { config, feather: 3 })).toBe(false);
  });
});
