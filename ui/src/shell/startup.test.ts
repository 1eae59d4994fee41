// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { settle } from '../testing/fakeCore';
import { imageInfo, resetStores } from '../testing/stores';
import { useCanvasStore } from '../stores/canvasStore';
import { useCollageStore } from '../stores/collageStore';
import { useFilmstripStore } from '../stores/filmstripStore';
import { useImageStore } from '../stores/imageStore';
import { useShellStore } from './shellStore';
import {
  applyFreshImage,
  loadPersistedState,
  suppressContextMenu,
  syncMenuChecks,
  watchFreshImages,
  wireCoreEvents,
  wireFileDrops,
} from './startup';

let addImages: ReturnType<typeof vi.fn<(paths: string[]) => Promise<void>>>;

function withImageList() {
  addImages = vi.fn(async (_paths: string[]) => {});
  useFilmstripStore.setState({ addImages });
}

describe('core events and pending files', () => {
  it('listens for menu actions, then opened files, and only then takes the pending files', async () => {
    const fake = resetStores({ take_pending_open_files: ['/photos/launch.jpg'] });
    withImageList();
    const order: string[] = [];
    const listen = fake.platform.listen.bind(fake.platform);
    fake.platform.listen = async (event, handler) => {
      order.push(`listen ${event}`);
      return listen(event, handler);
    };
    const invoke = fake.platform.invoke.bind(fake.platform);
    fake.platform.invoke = async (command, args) => {
      order.push(command);
      return invoke(command, args);
    };
    const stop = wireCoreEvents();
    await settle();
    expect(order).toEqual(['listen menu-action', 'listen open-files', 'take_pending_open_files']);
    expect(addImages.mock.calls).toEqual([[['/photos/launch.jpg']]]);

    fake.emit('open-files', ['/photos/later.jpg']);
    fake.emit('open-files', []);
    expect(addImages.mock.calls).toEqual([[['/photos/launch.jpg']], [['/photos/later.jpg']]]);
    fake.emit('menu-action', 'toggle_sidebar');
    expect(useShellStore.getState().sidebarVisible).toBe(false);

    stop();
    expect(fake.listenerCount('menu-action')).toBe(0);
    expect(fake.listenerCount('open-files')).toBe(0);
  });

  it('a failed take counts as no pending files', async () => {
    resetStores({
      take_pending_open_files: () => {
        throw 'gone';
      },
    });
    withImageList();
    wireCoreEvents();
    await settle();
    expect(addImages).not.toHaveBeenCalled();
  });

  it('once unmounted, late listeners are undone and the pending files are left alone', async () => {
    const fake = resetStores({ take_pending_open_files: ['/photos/launch.jpg'] });
    withImageList();
    const stop = wireCoreEvents();
    stop();
    await settle();
    expect(fake.listenerCount('menu-action')).toBe(0);
    expect(fake.listenerCount('open-files')).toBe(0);
    expect(fake.callsOf('take_pending_open_files')).toEqual([]);
    expect(addImages).not.toHaveBeenCalled();
  });

  it('strict mode mounting twice takes the pending files exactly once', async () => {
    const fake = resetStores({ take_pending_open_files: ['/photos/launch.jpg'] });
    withImageList();
    wireCoreEvents()();
    wireCoreEvents();
    await settle();
    expect(fake.callsOf('take_pending_open_files')).toHaveLength(1);
    expect(addImages).toHaveBeenCalledTimes(1);
    fake.emit('open-files', ['/photos/b.jpg']);
    expect(addImages).toHaveBeenCalledTimes(2);
  });
});

describe('file drops', () => {
  it('hands dropped paths to the image list and ends with the page', async () => {
    const fake = resetStores();
    withImageList();
    const stop = wireFileDrops();
    await settle();
    fake.drop({ type: 'over', paths: ['/x.jpg'] });
    fake.drop({ type: 'drop', paths: [] });
    fake.drop({ type: 'drop', paths: ['/photos/a.jpg', '/notes.txt'] });
    expect(addImages.mock.calls).toEqual([[['/photos/a.jpg', '/notes.txt']]]);
    stop();
    expect(fake.dropListenerCount()).toBe(0);
  });
});

describe('start-up calls', () => {
  beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => {}));
  afterEach(() => vi.restoreAllMocks());

  it('start every load without waiting, and survive every failure', async () => {
    const fake = resetStores();
    loadPersistedState();
    expect(fake.calls.map((c) => c.command)).toEqual([
      'load_settings',
      'list_presets',
      'get_recent_files',
      'check_for_updates',
      'list_collage_templates',
    ]);
    await settle();
    expect(useCanvasStore.getState().config.widthMm).toBe(600);
    expect(useCollageStore.getState().templates).toHaveLength(9);
  });

  it('settings, presets and templates arrive from the core', async () => {
    resetStores({
      load_settings: {
        canvasConfig: { ...useCanvasStore.getState().config, widthMm: 500 },
        markerConfig: useCanvasStore.getState().markerConfig,
        feather: 3,
      },
      list_presets: [{ id: 'builtin-portrait' }],
      get_recent_files: ['/a.jpg'],
      check_for_updates: { updateAvailable: false, latestVersion: '26.0.7' },
      list_collage_templates: [{ id: 'user-1', name: 'Mine', isBuiltIn: false, items: [], defaultGapMm: 5 }],
      list_calibration_profiles: [],
    });
    loadPersistedState();
    await settle();
    const canvas = useCanvasStore.getState();
    expect(canvas.config.widthMm).toBe(500);
    expect(canvas.presets).toEqual([{ id: 'builtin-portrait' }]);
    expect(canvas.recentFiles).toEqual(['/a.jpg']);
    expect(
      useCollageStore
        .getState()
        .templates.map((t) => t.id)
        .slice(-2),
    ).toEqual(['sidebar', 'user-1']);
  });
});

describe('context menu', () => {
  it('opens on text fields and selects only', () => {
    const stop = suppressContextMenu();
    const fire = (el: Element) => {
      document.body.appendChild(el);
      const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
      el.dispatchEvent(event);
      el.remove();
      return event.defaultPrevented;
    };
    expect(fire(document.createElement('input'))).toBe(false);
    expect(fire(document.createElement('textarea'))).toBe(false);
    expect(fire(document.createElement('select'))).toBe(false);
    expect(fire(document.createElement('div'))).toBe(true);
    expect(fire(document.createElement('button'))).toBe(true);
    stop();
    expect(fire(document.createElement('div'))).toBe(false);
  });
});

describe('menu check marks', () => {
  it('follow the collage settings from the start', async () => {
    const fake = resetStores({ sync_menu_check: null, save_settings: null });
    const stop = syncMenuChecks();
    const checks = () => fake.callsOf('sync_menu_check').map((c) => `${c.id}=${c.checked}`);
    expect(checks()).toEqual([
      'toggle_grid=false',
      'snap_grid=true',
      'snap_edges=true',
      'grid_1=false',
      'grid_2=false',
      'grid_5=true',
      'grid_10=false',
      'grid_20=false',
      'grid_50=false',
    ]);
    fake.calls.length = 0;
    useCollageStore.getState().setGridEnabled(true);
    expect(checks()).toEqual(['toggle_grid=true', 'snap_grid=true', 'snap_edges=true']);
    fake.calls.length = 0;
    useCollageStore.getState().setGridSize(12.7);
    expect(checks().filter((c) => c.endsWith('=true'))).toEqual([]);
    stop();
    fake.calls.length = 0;
    useCollageStore.getState().setGridEnabled(false);
    expect(checks()).toEqual([]);
  });
});

describe('fresh image', () => {
  beforeEach(() => {
    resetStores({ check_quality: {} });
  });

  it('outside collage mode picks the standard size that fits', () => {
    applyFreshImage({ info: imageInfo({ dpiX: 200, dpiY: 200 }) });
    expect(useCanvasStore.getState().config).toMatchObject({ widthMm: 750, heightMm: 500 });
  });

  it('an image of the collage maker gets its canvas, a centred crop and its order label', () => {
    useImageStore.setState({
      info: imageInfo({
        collageMakerWidth: 300,
        collageMakerHeight: 300,
        collageMakerOrder: 'A-17',
        collageMakerItem: '2',
      }),
    });
    applyFreshImage(useImageStore.getState());
    const canvas = useCanvasStore.getState();
    expect(canvas.config).toMatchObject({ widthMm: 300, heightMm: 300 });
    expect(canvas.crop).toEqual({ x: 1000, y: 0, width: 4000, height: 4000 });
    expect(canvas.edgeLabelConfig).toMatchObject({
      enabled: true,
      customText: 'A-17/2',
      fields: ['fileName', 'format', 'date', 'customText'],
    });
  });

  it('in collage mode only refreshes the quality', async () => {
    const fake = resetStores({ check_quality: {} }, 'collage');
    useImageStore.setState({ info: imageInfo({ collageMakerWidth: 300, collageMakerHeight: 300 }) });
    applyFreshImage(useImageStore.getState());
    await settle();
    expect(useCanvasStore.getState().config.widthMm).toBe(600);
    expect(fake.callsOf('check_quality')).toHaveLength(1);
  });

  it('reacts to a fresh load, not to a restore from the image list', () => {
    const stop = watchFreshImages();
    useImageStore.getState().restoreFromCache('/photos/a.jpg', imageInfo({ width: 4000, height: 6000 }), 't', 's');
    expect(useCanvasStore.getState().config.widthMm).toBe(600);
    useImageStore.setState({ info: imageInfo({ width: 4000, height: 6000 }), isFreshLoad: true });
    expect(useCanvasStore.getState().config).toMatchObject({ widthMm: 200, heightMm: 300 });
    stop();
  });
});
