// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { toggleGrid } from '../actions/gridToggles';
import { addCollageFrame, updateCollageItem } from '../actions/collage';
import { setCrop, setFeather, setMarkerConfig, setSize, setWrapMethod } from '../actions/jobSettings';
import { resetStores } from '../testing/stores';
import { useCollageStore } from '../stores/collageStore';
import { useJobStore } from '../stores/jobStore';
import {
  amend,
  begin,
  cancel,
  commit,
  forgetHistory,
  historyEntries,
  record,
  redo,
  switchHistory,
  undo,
  useUndoState,
} from './undo';

const settings = () => useJobStore.getState().settings;
const labels = () => historyEntries().undo.map((e) => e.label);

describe('undo history', () => {
  let now = 10_000;
  beforeEach(() => {
    resetStores({ save_settings: null, check_quality: {} });
    vi.spyOn(Date, 'now').mockImplementation(() => now);
  });
  afterEach(() => vi.restoreAllMocks());

  it('folds edits closer than 400 ms into one step; undo returns to the state before the first', () => {
    now += 1000;
    setSize(500, 500);
    now += 300;
    setSize(300, 200);
    expect(labels()).toEqual(['setSize']);
    undo();
    expect(settings().config).toMatchObject({ widthMm: 600, heightMm: 400 });
    expect(useUndoState.getState()).toMatchObject({ canUndo: false, canRedo: true, redoLabel: 'setSize' });
    redo();
    expect(settings().config).toMatchObject({ widthMm: 300, heightMm: 200 });
  });

  describe('folds only consecutive quick edits of one control', () => {
    const frame = () => useCollageStore.getState().items[0].id;
    const stretch = { type: 'stretch' } as const;
    it.each<[string, (() => void)[], number, string[]]>([
      ['one field twice, 300 ms apart', [() => setSize(500, 400), () => setSize(450, 400)], 300, ['setSize']],
      [
        'a width typed and a wrap clicked straight away',
        [() => setSize(450, 400), () => setWrapMethod(stretch)],
        20,
        ['setSize', 'setWrapMethod'],
      ],
      ['the width, then the height', [() => setSize(450, 400), () => setSize(450, 300)], 100, ['setSize', 'setSize']],
      [
        'one control again after another',
        [() => setFeather(5), () => setWrapMethod(stretch), () => setFeather(6)],
        100,
        ['setFeather', 'setWrapMethod', 'setFeather'],
      ],
      [
        "one frame's opacity twice",
        [() => updateCollageItem(frame(), { opacity: 0.5 }), () => updateCollageItem(frame(), { opacity: 0.4 })],
        100,
        ['addItem', 'updateItem'],
      ],
      [
        "one frame's opacity, then its rotation",
        [() => updateCollageItem(frame(), { opacity: 0.5 }), () => updateCollageItem(frame(), { rotation: 90 })],
        100,
        ['addItem', 'updateItem', 'updateItem'],
      ],
    ])('%s', (_, edits, apart, steps) => {
      if (steps[0] === 'addItem') {
        now += 1000;
        addCollageFrame();
      }
      now += 1000;
      for (const edit of edits) {
        edit();
        now += apart;
      }
      expect(labels()).toEqual(steps);
    });

    it('undo takes back the later control alone, then the earlier', () => {
      now += 1000;
      setSize(450, 400);
      now += 20;
      setWrapMethod(stretch);
      undo();
      expect(settings().config).toMatchObject({ widthMm: 450, wrapMethod: { type: 'mirror' } });
      undo();
      expect(settings().config).toMatchObject({ widthMm: 600, wrapMethod: { type: 'mirror' } });
    });
  });

  it('an edit right after an undo is a step of its own, however quick', () => {
    now += 1000;
    setFeather(5);
    now += 100;
    undo();
    now += 100;
    setFeather(8);
    expect(labels()).toEqual(['setFeather']);
    undo();
    expect(settings().feather).toBe(3);
  });

  it('undo puts back only what the step changed, not what changed since by other means', () => {
    now += 1000;
    setMarkerConfig({ ...settings().markerConfig, showCutLines: false });
    // Neither is an edit of its own: the grid from the menu, the marker's default from the calibration.
    toggleGrid.run();
    useJobStore.getState().change({ markerConfig: { ...settings().markerConfig, showPrintDirection: true } });
    undo();
    expect(settings().markerConfig).toMatchObject({ showCutLines: true, showPrintDirection: true });
    expect(useCollageStore.getState().gridEnabled).toBe(true);
  });

  it('a burst records a step at most every 400 ms, timed from the step, not the last edit', () => {
    for (let i = 1; i <= 5; i++) {
      now += 150;
      setFeather(i);
    }
    // Edits 150 ms apart: a step at the first and at the fourth, 450 ms after it.
    expect(labels()).toEqual(['setFeather', 'setFeather']);
  });

  it('keeps at most 50 steps, so 50 undos are possible', () => {
    for (let i = 1; i <= 51; i++) {
      now += 500;
      setFeather(i);
    }
    expect(historyEntries().undo).toHaveLength(50);
    for (let i = 0; i < 50; i++) undo();
    expect(settings().feather).toBe(1);
    undo();
    expect(settings().feather).toBe(1);
  });

  it('undo with nothing recorded changes nothing', () => {
    const before = settings();
    undo();
    redo();
    expect(settings()).toBe(before);
  });

  it('an edit that changes nothing records nothing, and does not hold back the next step', () => {
    now += 1000;
    record('setFeather', () => useJobStore.getState().change({ feather: settings().feather }));
    now += 100;
    setFeather(8);
    expect(labels()).toEqual(['setFeather']);
  });

  it('a new edit empties the redo stack, also one folded into the step before', () => {
    now += 1000;
    setFeather(5);
    now += 1000;
    setFeather(6);
    undo();
    expect(useUndoState.getState().canRedo).toBe(true);
    now += 100;
    setFeather(7);
    expect(useUndoState.getState().canRedo).toBe(false);
    expect(historyEntries().redo).toEqual([]);
  });

  it('a gesture is one step however long it lasts, and nothing when cancelled', () => {
    now += 1000;
    begin('moveCrop');
    for (let x = 0; x < 20; x++) {
      now += 1000;
      setCrop({ x, y: 0, width: 100, height: 100 });
    }
    commit();
    expect(labels()).toEqual(['moveCrop']);
    begin('moveCrop');
    setCrop({ x: 99, y: 0, width: 100, height: 100 });
    cancel();
    expect(settings().crop).toEqual({ x: 19, y: 0, width: 100, height: 100 });
    expect(labels()).toEqual(['moveCrop']);
    undo();
    expect(settings().crop).toBeNull();
  });

  it('a typed edit right after a gesture is a step of its own', () => {
    now += 1000;
    begin('moveCrop');
    setCrop({ x: 5, y: 0, width: 100, height: 100 });
    commit();
    now += 50;
    setFeather(9);
    expect(labels()).toEqual(['moveCrop', 'setFeather']);
  });

  it('what a step set off and came later joins that step, also under a later step or gesture', () => {
    const late = () =>
      useJobStore.getState().change({ markerConfig: { ...settings().markerConfig, showCutLines: false } });
    const before = settings();
    now += 1000;
    const step = record('setFeather', () => useJobStore.getState().change({ feather: 9 }));
    now += 50;
    // A quick edit folded into the step answers that step.
    expect(record('setFeather', () => useJobStore.getState().change({ feather: 10 }))).toBe(step);
    now += 1000;
    setSize(500, 500);
    now += 1000;
    begin('moveCrop');
    setCrop({ x: 5, y: 0, width: 100, height: 100 });
    amend(step, late);
    commit();
    expect(labels()).toEqual(['setFeather', 'setSize', 'moveCrop']);
    const after = settings();

    undo();
    expect(settings().markerConfig.showCutLines).toBe(false);
    undo();
    undo();
    expect(settings()).toEqual(before);
    redo();
    expect(settings().markerConfig).toEqual(after.markerConfig);
    expect(settings().feather).toBe(10);
  });

  it('what comes for a step no longer in the history is no step', () => {
    now += 1000;
    const step = record('setFeather', () => useJobStore.getState().change({ feather: 9 }));
    undo();
    amend(step, () => useJobStore.getState().change({ feather: 4 }));
    amend(null, () => useJobStore.getState().change({ feather: 5 }));
    expect(settings().feather).toBe(5);
    expect(labels()).toEqual([]);
    redo();
    expect(settings().feather).toBe(9);
  });

  it('undo during a gesture ends it first and takes the gesture back', () => {
    now += 1000;
    begin('moveCrop');
    setCrop({ x: 5, y: 0, width: 100, height: 100 });
    undo();
    expect(settings().crop).toBeNull();
    expect(useUndoState.getState().canRedo).toBe(true);
  });

  it('puts the collage back with the job', () => {
    now += 1000;
    record('setBackgroundColor', () => useCollageStore.getState().setBackgroundColor('#000000'));
    undo();
    expect(useCollageStore.getState().backgroundColor).toBe('#ffffff');
    redo();
    expect(useCollageStore.getState().backgroundColor).toBe('#000000');
  });

  it('an image’s undo leaves the collage as its own history left it', () => {
    switchHistory('a');
    now += 1000;
    setSize(500, 500);
    switchHistory('collage');
    now += 1000;
    record('setBackgroundColor', () => useCollageStore.getState().setBackgroundColor('#000000'));
    switchHistory('a');
    undo();
    expect(settings().config.widthMm).toBe(600);
    expect(useCollageStore.getState().backgroundColor).toBe('#000000');
  });

  it('each image keeps its own history', () => {
    switchHistory('a');
    now += 1000;
    setFeather(5);
    switchHistory('b');
    expect(useUndoState.getState().canUndo).toBe(false);
    undo();
    expect(settings().feather).toBe(5);
    switchHistory('a');
    expect(useUndoState.getState()).toMatchObject({ canUndo: true, undoLabel: 'setFeather' });
    forgetHistory('a');
    expect(useUndoState.getState().canUndo).toBe(false);
  });
});
