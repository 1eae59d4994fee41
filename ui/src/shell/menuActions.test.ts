// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { MENU_ACTIONS, runMenuAction } from '../actions/registry';
import { settle } from '../testing/fakeCore';
import { resetStores, showImage } from '../testing/stores';
import * as strip from '../actions/addImages';
import * as history from '../history/undo';
import { useCollageStore } from '../stores/collageStore';
import { useShellStore } from '../stores/shellStore';
import { useJobStore } from '../stores/jobStore';
import { useViewStore } from '../stores/viewStore';
import { handleShortcut, shortcutAction } from './shortcuts';

vi.mock('../actions/addImages', async (original) => ({
  ...(await original<typeof import('../actions/addImages')>()),
  addImages: vi.fn(async () => {}),
}));
vi.mock('../history/undo', async (original) => {
  const real = await original<typeof import('../history/undo')>();
  return { ...real, undo: vi.fn(real.undo), redo: vi.fn(real.redo) };
});

const GRID_IDS = [
  'grid_1',
  'grid_2',
  'grid_5',
  'grid_10',
  'grid_20',
  'grid_50',
  'grid_in_3',
  'grid_in_6',
  'grid_in_13',
  'grid_in_25',
  'grid_in_51',
];

describe('menu actions', () => {
  beforeEach(() => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
  });

  it('serve every id of the native menu that reaches the page', () => {
    expect(Object.keys(MENU_ACTIONS).sort()).toEqual(
      [
        'about',
        'settings',
        'open_image',
        'remove_image',
        'clear_all',
        'export',
        'toggle_sidebar',
        'undo',
        'redo',
        'mode_single',
        'mode_multipanel',
        'mode_collage',
        'view_source',
        'view_print',
        'view_assembly',
        'fullscreen',
        'toggle_grid',
        'snap_grid',
        'snap_edges',
        ...GRID_IDS,
      ].sort(),
    );
  });

  it('ignore unknown ids and payloads that are no text', () => {
    resetStores();
    expect(() => runMenuAction('help_guide')).not.toThrow();
    expect(() => runMenuAction('constructor')).not.toThrow();
    expect(() => runMenuAction(42)).not.toThrow();
  });

  it.each([
    ['grid_in_13', 12.7],
    ['grid_in_3', 3.175],
    ['grid_20', 20],
  ])('%s sets a grid of %f mm and checks only that size', async (id, mm) => {
    const fake = resetStores({ sync_menu_check: null, save_settings: null });
    runMenuAction(id);
    await settle();
    expect(useCollageStore.getState().gridSizeMm).toBe(mm);
    const checks = fake.callsOf('sync_menu_check');
    expect(checks.map((c) => c.id)).toEqual(GRID_IDS);
    expect(checks.filter((c) => c.checked).map((c) => c.id)).toEqual([id]);
  });

  it('the grid toggles invert the collage settings', () => {
    resetStores({ save_settings: null });
    runMenuAction('toggle_grid');
    runMenuAction('snap_grid');
    runMenuAction('snap_edges');
    expect(useCollageStore.getState()).toMatchObject({ gridEnabled: true, snapToGrid: false, snapToEdges: false });
  });

  it('open the dialogs and toggle the sidebar', () => {
    resetStores();
    runMenuAction('about');
    runMenuAction('settings');
    runMenuAction('toggle_sidebar');
    expect(useShellStore.getState()).toMatchObject({ aboutOpen: true, settingsOpen: true, sidebarVisible: false });
  });

  it('export runs the export of the open image, with or without the export panel', async () => {
    const fake = resetStores({ export_canvas: { main: {} }, check_quality: {} });
    runMenuAction('export');
    await settle();
    expect(fake.dialogCalls).toEqual([]);
    showImage();
    fake.dialogAnswers.push('/out/a.tiff');
    runMenuAction('export');
    await settle();
    expect(fake.callsOf('export_canvas').map((c) => c.outputPath)).toEqual(['/out/a.tiff']);
  });

  it('the view ids switch the collage views in collage mode', () => {
    resetStores({ prepare_collage_preview: { previewDataUrl: 'x' } }, 'collage');
    runMenuAction('view_print');
    expect(useCollageStore.getState().collageViewMode).toBe('preview');
    runMenuAction('view_source');
    expect(useCollageStore.getState().collageViewMode).toBe('editor');
    expect(useViewStore.getState().viewMode).toBe('source');
    runMenuAction('view_assembly');
    expect(useViewStore.getState().viewMode).toBe('source');
  });

  it('the view ids switch the canvas views otherwise, the assembly view in multi-panel mode only', () => {
    resetStores({ prepare_canvas: { previewDataUrl: 'p' }, prepare_assembly_view: { previewDataUrl: 'a' } });
    showImage();
    runMenuAction('view_print');
    expect(useViewStore.getState().viewMode).toBe('print');
    runMenuAction('view_assembly');
    expect(useViewStore.getState().viewMode).toBe('print');
    useJobStore.getState().changeMultiPanel({ enabled: true });
    runMenuAction('view_assembly');
    expect(useViewStore.getState().viewMode).toBe('assembly');
  });

  it('open_image hands a single answer to the image list as a list; cancel does nothing', async () => {
    const fake = resetStores();
    const addImages = vi.mocked(strip.addImages);
    fake.dialogAnswers.push('/photos/a.jpg', null);
    runMenuAction('open_image');
    await settle();
    runMenuAction('open_image');
    await settle();
    expect(addImages.mock.calls).toEqual([[['/photos/a.jpg']]]);
    expect(fake.dialogCalls[0]).toEqual({
      multiple: true,
      filters: [{ name: 'Images', extensions: ['jpg', 'jpeg', 'png', 'tiff', 'tif', 'webp', 'heic', 'heif'] }],
    });
  });

  it('undo and redo go to the history', () => {
    resetStores();
    runMenuAction('undo');
    runMenuAction('redo');
    expect(history.undo).toHaveBeenCalledTimes(1);
    expect(history.redo).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['a text field', 'field', () => document.createElement('input')],
    ['a number field', 'field', () => Object.assign(document.createElement('input'), { type: 'number' })],
    ['a text area', 'field', () => document.createElement('textarea')],
    ['a check box', 'history', () => Object.assign(document.createElement('input'), { type: 'checkbox' })],
    ['a select', 'history', () => document.createElement('select')],
    ['a button', 'history', () => document.createElement('button')],
  ])('with %s in focus, Mod+Z, Mod+Shift+Z and the menu undo the %s', (_, owner, make) => {
    resetStores();
    vi.mocked(history.undo).mockClear();
    vi.mocked(history.redo).mockClear();
    const execCommand = vi.fn(() => false);
    Object.defineProperty(document, 'execCommand', { value: execCommand, configurable: true });
    const element = make();
    document.body.append(element);
    element.focus();
    try {
      const keys = [
        new KeyboardEvent('keydown', { key: 'z', ctrlKey: true, cancelable: true }),
        new KeyboardEvent('keydown', { key: 'Z', ctrlKey: true, shiftKey: true, cancelable: true }),
      ];
      keys.forEach(handleShortcut);
      runMenuAction('undo');
      runMenuAction('redo');
      // The page takes the keys either way: the host's menu must not act on them again.
      expect(keys.map((k) => k.defaultPrevented)).toEqual([true, true]);
      const toField = owner === 'field';
      expect(execCommand.mock.calls).toEqual(toField ? [['undo'], ['redo'], ['undo'], ['redo']] : []);
      expect(history.undo).toHaveBeenCalledTimes(toField ? 0 : 2);
      expect(history.redo).toHaveBeenCalledTimes(toField ? 0 : 2);
    } finally {
      element.remove();
      Reflect.deleteProperty(document, 'execCommand');
    }
  });
});

describe('shortcuts', () => {
  const press = (key: string, mods: Partial<{ ctrlKey: boolean; metaKey: boolean; shiftKey: boolean }> = {}) =>
    shortcutAction({ key, ctrlKey: false, metaKey: false, shiftKey: false, ...mods })?.name;

  it.each([
    ['1', { ctrlKey: true }, 'mode-single'],
    ['2', { metaKey: true }, 'mode-multipanel'],
    ['3', { ctrlKey: true }, 'mode-collage'],
    ['b', { ctrlKey: true }, 'toggleSidebar'],
    ['o', { ctrlKey: true }, 'openImages'],
    ['e', { ctrlKey: true }, 'exportCurrent'],
    ['z', { ctrlKey: true }, 'undo'],
    ['Z', { ctrlKey: true, shiftKey: true }, 'redo'],
    ['z', { metaKey: true, shiftKey: true }, 'redo'],
    ['8', { ctrlKey: true }, 'viewSource'],
    ['9', { ctrlKey: true }, 'viewPrint'],
    ['0', { ctrlKey: true }, 'viewAssembly'],
    ['F', { ctrlKey: true, shiftKey: true }, 'toggleFullscreen'],
    ['E', { ctrlKey: true }, 'exportCurrent'],
  ])('Mod+%s %j runs %s', (key, mods, name) => {
    expect(press(key, mods)).toBe(name);
  });

  it.each([
    ['z', {}],
    ['f', { ctrlKey: true }],
    ['b', { shiftKey: true }],
    ['x', { ctrlKey: true }],
    ['constructor', { ctrlKey: true }],
  ])('%s %j is not a shortcut of the page', (key, mods) => {
    expect(press(key, mods)).toBeUndefined();
  });

  it('Mod+Shift+F turns fullscreen to the opposite', async () => {
    const fake = resetStores();
    fake.fullscreen = false;
    await shortcutAction({ key: 'F', ctrlKey: true, metaKey: false, shiftKey: true })!.run();
    expect(fake.fullscreen).toBe(true);
    await shortcutAction({ key: 'F', ctrlKey: true, metaKey: false, shiftKey: true })!.run();
    expect(fake.fullscreen).toBe(false);
  });

  it('Mod+1 switches the mode through the shell', () => {
    resetStores({ save_settings: null }, 'collage');
    shortcutAction({ key: '1', ctrlKey: true, metaKey: false, shiftKey: false })!.run();
    expect(useShellStore.getState().appMode).toBe('single');
  });
});
