// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { PreviewResult } from '../core/types';
import { historyEntries } from '../history/undo';
import { settle } from '../testing/fakeCore';
import { resetStores, showImage } from '../testing/stores';
import { useJobStore } from '../stores/jobStore';
import { usePreferencesStore } from '../stores/preferencesStore';
import { useViewStore } from '../stores/viewStore';
import * as edit from './jobSettings';
import { setViewMode } from './viewMode';

const settings = () => useJobStore.getState().settings;
const preview: PreviewResult = {
  previewDataUrl: 'data:p',
  outputWidthPx: 7677,
  outputHeightPx: 5315,
  frameDepthPx: 295,
  backMarginPx: 295,
};

afterEach(() => vi.useRealTimers());

describe('what each edit sets off', () => {
  // Every change of what a render, the quality check or the settings file reads is followed by
  // that work; each edit is one undo step named after it.
  it.each<[string, () => void, string | null, boolean, boolean, boolean]>([
    // edit, its call, undo label, quality check, preview, save
    ['setSize', () => edit.setSize(300, 200), 'setSize', true, true, true],
    ['setFrameDepth', () => edit.setFrameDepth(38), 'setFrameDepth', true, true, true],
    ['setOverlap', () => edit.setOverlap(5), 'setOverlap', true, true, true],
    ['setBackMargin', () => edit.setBackMargin(30), 'setBackMargin', true, true, true],
    ['setWrapMethod', () => edit.setWrapMethod({ type: 'stretch' }), 'setWrapMethod', true, true, true],
    ['setFeather', () => edit.setFeather(5), 'setFeather', false, true, true],
    ['setCrop', () => edit.setCrop({ x: 0, y: 0, width: 10, height: 10 }), 'setCrop', true, true, false],
    ['resetCrop', () => edit.resetCrop(), 'resetCrop', true, true, false],
    ['swapOrientation', () => edit.swapOrientation(), 'swapOrientation', true, true, true],
    [
      'setMarkerConfig',
      () => edit.setMarkerConfig({ ...settings().markerConfig, showCutLines: false }),
      'setMarkerConfig',
      false,
      true,
      true,
    ],
    [
      'setEdgeLabelConfig',
      () => edit.setEdgeLabelConfig({ ...settings().edgeLabelConfig, enabled: true }),
      'setEdgeLabelConfig',
      false,
      true,
      true,
    ],
    [
      'setBacksideConfig',
      () => edit.setBacksideConfig({ ...settings().backsideConfig, enabled: true }),
      'setBacksideConfig',
      false,
      false,
      false,
    ],
    [
      'setSelectedLogoProfile',
      () =>
        edit.setSelectedLogoProfile({
          id: 'l1',
          name: 'Studio',
          filePath: '/l1.png',
          thumbnailDataUrl: 'data:l',
          position: 'bottomCenter',
          sizePercent: 20,
          opacity: 80,
          marginMm: 5,
        }),
      'setSelectedLogoProfile',
      false,
      true,
      true,
    ],
    [
      'a calibration profile',
      () => usePreferencesStore.getState().setActiveCalibrationProfileId('p1'),
      null,
      false,
      true,
      true,
    ],
    ['the theme', () => usePreferencesStore.getState().setTheme('light'), null, false, false, true],
    ['the units', () => usePreferencesStore.getState().setUnits('imperial'), null, false, false, true],
    ['the export format', () => usePreferencesStore.getState().setExportFormat('pdf'), null, false, false, true],
    ['the highlight', () => useViewStore.getState().setHighlightVisible(true), null, false, false, false],
  ])('%s', async (_name, act, label, quality, renders, saves) => {
    vi.useFakeTimers();
    const fake = resetStores({ check_quality: {}, prepare_canvas: preview, save_settings: null });
    showImage();
    useJobStore.getState().change({ crop: { x: 0, y: 0, width: 100, height: 100 } });
    setViewMode('print');
    vi.advanceTimersByTime(2000);
    await settle();
    fake.calls.length = 0;

    act();
    await settle();
    expect(fake.callsOf('check_quality')).toHaveLength(quality ? 1 : 0);
    vi.advanceTimersByTime(400);
    expect(fake.callsOf('prepare_canvas')).toHaveLength(renders ? 1 : 0);
    vi.advanceTimersByTime(600);
    expect(fake.callsOf('save_settings')).toHaveLength(saves ? 1 : 0);
    expect(historyEntries().undo.map((e) => e.label)).toEqual(label ? [label] : []);
    document.documentElement.removeAttribute('data-theme');
  });
});

describe('edits', () => {
  beforeEach(() => {
    resetStores({ check_quality: {}, save_settings: null, calculate_panel_arrangement: null });
    showImage();
  });

  it('a new size re-centres the crop on the active image at the new aspect', () => {
    edit.setSize(400, 400);
    expect(settings().crop).toEqual({ x: 1000, y: 0, width: 4000, height: 4000 });
  });

  it('swapping the orientation exchanges the sides and crops at the new aspect', () => {
    edit.swapOrientation();
    expect(settings().config).toMatchObject({ widthMm: 400, heightMm: 600 });
    expect(settings().crop).toEqual({ x: 1667, y: 0, width: 2667, height: 4000 });
  });

  it('replace records instead of changing them', () => {
    const before = settings().config;
    edit.setOverlap(7);
    expect(before.overlapMm).toBe(3);
    expect(settings().config).not.toBe(before);
  });

  it.each([
    [{ type: 'imageWrap' } as const, true],
    [{ type: 'mirror' } as const, false],
    [{ type: 'solidColor', color: '#ffffff' } as const, false],
  ])('the wrap %j shows the visible-area highlight: %s', (method, expected) => {
    useViewStore.getState().setHighlightVisible(!expected);
    edit.setWrapMethod(method);
    expect(useViewStore.getState().highlightVisible).toBe(expected);
  });

  it('an edit that changes nothing records no step', () => {
    edit.setOverlap(settings().config.overlapMm);
    expect(historyEntries().undo).toEqual([]);
  });

  it('in multi-panel mode a new frame depth, wrap or overlap rearranges the panels', async () => {
    const fake = resetStores({ check_quality: {}, save_settings: null, calculate_panel_arrangement: null });
    showImage();
    edit.setBackMargin(30);
    useJobStore.getState().changeMultiPanel({ enabled: true });
    edit.setFrameDepth(40);
    edit.setWrapMethod({ type: 'imageWrap' });
    edit.setOverlap(4);
    edit.setBackMargin(20);
    await settle();
    const asked = fake.callsOf('calculate_panel_arrangement');
    expect(asked.map((a) => [a.frameDepthMm, a.isImageWrap, a.overlapMm])).toEqual([
      [40, false, 3],
      [40, true, 3],
      [40, true, 4],
    ]);
  });

  it('without an image a new size leaves the crop unset and the quality report empty', async () => {
    const fake = resetStores({ check_quality: {}, save_settings: null });
    edit.setSize(300, 200);
    await settle();
    expect(settings().crop).toBeNull();
    expect(fake.callsOf('check_quality')).toEqual([]);
  });
});
