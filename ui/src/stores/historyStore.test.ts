// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetStores } from '../testing/stores';
import { useCanvasStore } from './canvasStore';
import { useHistoryStore } from './historyStore';

const history = () => useHistoryStore.getState();
const canvas = () => useCanvasStore.getState();

describe('undo history', () => {
  let now = 10_000;
  beforeEach(() => {
    resetStores({ save_settings: null, check_quality: {} });
    vi.spyOn(Date, 'now').mockImplementation(() => now);
  });
  afterEach(() => vi.restoreAllMocks());

  it('folds changes closer than 400 ms into one step', () => {
    now += 1000;
    canvas().setSize(500, 500);
    now += 300;
    canvas().setSize(300, 200);
    expect(history().undoStack).toHaveLength(1);
    history().undo();
    expect(canvas().config).toMatchObject({ widthMm: 600, heightMm: 400 });
    expect(history()).toMatchObject({ canUndo: false, canRedo: true });
    history().redo();
    expect(canvas().config).toMatchObject({ widthMm: 300, heightMm: 200 });
  });

  it('keeps at most 50 steps', () => {
    for (let i = 1; i <= 51; i++) {
      now += 500;
      canvas().setFeather(i);
    }
    expect(history().undoStack).toHaveLength(50);
    for (let i = 0; i < 50; i++) history().undo();
    expect(canvas().feather).toBe(1);
    history().undo();
    expect(canvas().feather).toBe(1);
  });

  it('undo with nothing recorded changes nothing', () => {
    const before = canvas().config;
    history().undo();
    expect(canvas().config).toBe(before);
  });

  it('a new change empties the redo stack', () => {
    now += 1000;
    canvas().setFeather(5);
    history().undo();
    now += 1000;
    canvas().setFeather(7);
    expect(history()).toMatchObject({ canRedo: false, redoStack: [] });
  });
});
