// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import { historyEntries, undo } from '../history/undo';
import { currentAppMode } from '../shell/globals';
import { resetStores } from '../testing/stores';
import { useCatalogueStore } from '../stores/catalogueStore';
import { useCollageStore } from '../stores/collageStore';
import { useJobStore } from '../stores/jobStore';
import { usePreferencesStore } from '../stores/preferencesStore';
import { useShellStore } from '../stores/shellStore';
import { setSize, setWrapMethod } from './jobSettings';
import { setAppMode } from './switchMode';

const wrap = () => useJobStore.getState().settings.config.wrapMethod;

describe('setAppMode', () => {
  beforeEach(() => resetStores({ save_settings: null }));

  it('gives each mode its own wrap method', () => {
    setWrapMethod({ type: 'stretch' });
    setAppMode('collage');
    expect(wrap()).toEqual({ type: 'stretch' });
    setWrapMethod({ type: 'solidColor', color: '#000000' });
    setAppMode('single');
    expect(wrap()).toEqual({ type: 'stretch' });
    setAppMode('collage');
    expect(wrap()).toEqual({ type: 'solidColor', color: '#000000' });
    expect(usePreferencesStore.getState().modeWrapMethods).toEqual({
      single: { type: 'stretch' },
      collage: { type: 'solidColor', color: '#000000' },
    });
  });

  it.each([[{ type: 'Mirror' }], [{ type: 'solidColor' }], ['mirror'], [null]])(
    'keeps the current wrap method when the stored one of the mode is %j',
    (stored) => {
      usePreferencesStore.setState({ modeWrapMethods: { collage: stored as never } });
      setAppMode('collage');
      expect(wrap()).toEqual({ type: 'mirror' });
    },
  );

  it('turns multi-panel on exactly in the multi-panel mode and publishes the mode; no undo step', () => {
    setAppMode('multipanel');
    expect(useJobStore.getState().settings.multiPanel.enabled).toBe(true);
    expect(useShellStore.getState().appMode).toBe('multipanel');
    expect(currentAppMode()).toBe('multipanel');
    setAppMode('single');
    expect(useJobStore.getState().settings.multiPanel.enabled).toBe(false);
    expect(historyEntries().undo).toEqual([]);
  });

  it('an undo after a mode switch takes back the edit only: multi-panel and the mode’s wrap stay', () => {
    usePreferencesStore.setState({ modeWrapMethods: { multipanel: { type: 'stretch' } } });
    setSize(500, 500);
    setAppMode('multipanel');
    undo();
    expect(useJobStore.getState().settings.config).toMatchObject({ widthMm: 600, wrapMethod: { type: 'stretch' } });
    expect(useJobStore.getState().settings.multiPanel.enabled).toBe(true);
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
    const first = useCatalogueStore.getState().collageTemplates[0];
    useCatalogueStore.setState({ collageTemplates: [first] });
    setAppMode('collage');
    expect(useCollageStore.getState().items).toHaveLength(first.items.length);
    resetStores();
    useCatalogueStore.setState({ collageTemplates: [] });
    setAppMode('collage');
    expect(useCollageStore.getState().items).toEqual([]);
  });
});
