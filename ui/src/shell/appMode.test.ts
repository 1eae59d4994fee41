// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import { resetStores } from '../testing/stores';
import { useCanvasStore } from '../stores/canvasStore';
import { useCollageStore } from '../stores/collageStore';
import { setAppMode } from './appMode';
import { currentAppMode } from './globals';
import { useShellStore } from './shellStore';

const canvas = () => useCanvasStore.getState();

describe('setAppMode', () => {
  beforeEach(() => resetStores({ save_settings: null }));

  it('gives each mode its own wrap method', () => {
    canvas().setWrapMethod({ type: 'stretch' });
    setAppMode('collage');
    expect(canvas().config.wrapMethod).toEqual({ type: 'stretch' });
    canvas().setWrapMethod({ type: 'solidColor', color: '#000000' });
    setAppMode('single');
    expect(canvas().config.wrapMethod).toEqual({ type: 'stretch' });
    setAppMode('collage');
    expect(canvas().config.wrapMethod).toEqual({ type: 'solidColor', color: '#000000' });
    expect(canvas().modeWrapMethods).toEqual({
      single: { type: 'stretch' },
      collage: { type: 'solidColor', color: '#000000' },
    });
  });

  it.each([[{ type: 'Mirror' }], [{ type: 'solidColor' }], ['mirror'], [null]])(
    'keeps the current wrap method when the stored one of the mode is %j',
    (stored) => {
      useCanvasStore.setState({ modeWrapMethods: { collage: stored as never } });
      setAppMode('collage');
      expect(canvas().config.wrapMethod).toEqual({ type: 'mirror' });
    },
  );

  it('turns multi-panel on exactly in the multi-panel mode and publishes the mode', () => {
    setAppMode('multipanel');
    expect(canvas().multiPanelEnabled).toBe(true);
    expect(useShellStore.getState().appMode).toBe('multipanel');
    expect(currentAppMode()).toBe('multipanel');
    setAppMode('single');
    expect(canvas().multiPanelEnabled).toBe(false);
  });

  it('an empty collage starts from the 2 × 2 grid; one with frames keeps them', () => {
    setAppMode('collage');
    const items = useCollageStore.getState().items;
    expect(items).toHaveLength(4);
    expect(items[0]).toMatchObject({ x: 6, y: 6, imageId: null });
    setAppMode('single');
    setAppMode('collage');
    expect(useCollageStore.getState().items).toBe(items);
  });

  it('falls back to the first template, or to nothing without templates', () => {
    const first = useCollageStore.getState().templates[0];
    useCollageStore.setState({ templates: [first] });
    setAppMode('collage');
    expect(useCollageStore.getState().items).toHaveLength(first.items.length);
    resetStores();
    useCollageStore.setState({ templates: [] });
    setAppMode('collage');
    expect(useCollageStore.getState().items).toEqual([]);
  });
});
