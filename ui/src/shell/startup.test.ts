// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import * as strip from '../actions/addImages';
import { settle } from '../testing/fakeCore';
import { resetStores } from '../testing/stores';
import { useCatalogueStore } from '../stores/catalogueStore';
import { useJobStore } from '../stores/jobStore';
import { useShellStore } from '../stores/shellStore';
import { loadPersistedState, suppressContextMenu, wireCoreEvents, wireFileDrops } from './startup';

vi.mock('../actions/addImages', async (original) => ({
  ...(await original<typeof import('../actions/addImages')>()),
  addImages: vi.fn(async () => {}),
}));

const addImages = vi.mocked(strip.addImages);

function withImageList() {
  addImages.mockClear();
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

  it('files opened at start wait for the stored settings, so they start from them', async () => {
    const fake = resetStores({ take_pending_open_files: ['/photos/launch.jpg'] });
    withImageList();
    const settings = fake.hold('load_settings');
    loadPersistedState();
    const stop = wireCoreEvents();
    await settle();
    expect(addImages).not.toHaveBeenCalled();
    settings[0].resolve({ canvasConfig: { ...useJobStore.getState().settings.config, widthMm: 500 } });
    await settle();
    expect(addImages.mock.calls).toEqual([[['/photos/launch.jpg']]]);
    // Once the settings are in, opened files are added at once.
    fake.emit('open-files', ['/photos/later.jpg']);
    expect(addImages.mock.calls).toHaveLength(2);
    stop();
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
    expect(useJobStore.getState().settings.config.widthMm).toBe(600);
    expect(useCatalogueStore.getState().collageTemplates).toHaveLength(9);
  });

  it('settings, presets and templates arrive from the core', async () => {
    resetStores({
      load_settings: {
        canvasConfig: { ...useJobStore.getState().settings.config, widthMm: 500 },
        markerConfig: useJobStore.getState().settings.markerConfig,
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
    expect(useJobStore.getState().settings.config.widthMm).toBe(500);
    const catalogue = useCatalogueStore.getState();
    expect(catalogue.presets).toEqual([{ id: 'builtin-portrait' }]);
    expect(catalogue.recentFiles).toEqual(['/a.jpg']);
    expect(catalogue.collageTemplates.map((t) => t.id).slice(-2)).toEqual(['sidebar', 'user-1']);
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
