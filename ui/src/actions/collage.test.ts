// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { historyEntries, redo, undo } from '../history/undo';
import { settle } from '../testing/fakeCore';
import { imageInfo, resetStores } from '../testing/stores';
import { useCatalogueStore } from '../stores/catalogueStore';
import { useCollageStore } from '../stores/collageStore';
import { useFilmstripStore } from '../stores/filmstripStore';
import { useJobStore } from '../stores/jobStore';
import {
  activateCollageFrame,
  addCollageFrame,
  applyCollageTemplate,
  beginCollageGesture,
  endCollageGesture,
  fillFrameFromFile,
  layoutSlots,
  moveSelectedCollageItems,
  saveLayoutAsTemplate,
  updateCollageItem,
  updateTemplateFromLayout,
} from './collage';
import { setSize } from './jobSettings';

const collage = () => useCollageStore.getState();
const labels = () => historyEntries().undo.map((e) => e.label);
const geometry = () => collage().items.map(({ x, y, widthMm, heightMm }) => [x, y, widthMm, heightMm]);

// Each edit outside the 400 ms in which edits fold into one step.
let clock = Date.now();
function later(): void {
  clock += 1000;
  vi.spyOn(Date, 'now').mockReturnValue(clock);
}

describe('collage edits', () => {
  beforeEach(() => {
    vi.restoreAllMocks();
    vi.spyOn(console, 'error').mockImplementation(() => {});
  });

  it('each edit is one undo step, a drag is one step from press to release', () => {
    resetStores({ prepare_collage_preview: { previewDataUrl: 'p' } }, 'collage');
    useCollageStore.setState({ items: [] });
    later();
    addCollageFrame();
    expect(geometry()).toEqual([[10, 10, 100, 100]]);
    collage().setActiveItem(collage().items[0].id);
    later();
    moveSelectedCollageItems(1, 0);
    later();
    beginCollageGesture('moveItem');
    for (let i = 1; i <= 5; i++) collage().moveItem(collage().items[0].id, 11 + i, 10);
    endCollageGesture();
    expect(labels().slice(-3)).toEqual(['addItem', 'moveSelectedItems', 'moveItem']);
    undo();
    expect(geometry()).toEqual([[11, 10, 100, 100]]);
    undo();
    undo();
    expect(collage().items).toEqual([]);
  });

  it('undoing a canvas resize puts the frames of that size back, scaled once', () => {
    resetStores({ prepare_collage_preview: { previewDataUrl: 'p' }, check_quality: {} }, 'collage');
    setSize(300, 200);
    const template = useCatalogueStore.getState().collageTemplates.find((t) => t.id === 'h-2')!;
    useCollageStore.getState().applyTemplate(template, 300, 200);
    const before = geometry();
    later();
    setSize(600, 100);
    const scaled = geometry();
    expect(scaled[0][0]).toBeCloseTo(before[0][0] * 2, 10);
    expect(scaled[0][3]).toBeCloseTo(before[0][3] / 2, 10);
    undo();
    expect(useJobStore.getState().settings.config.widthMm).toBe(300);
    expect(geometry()).toEqual(before);
    redo();
    expect(geometry()).toEqual(scaled);
  });

  it('the canvas of another mode does not move the collage; coming back keeps its frames', () => {
    resetStores({ check_quality: {} }, 'single');
    useCollageStore.setState({ items: [], faceWidthMm: 300, faceHeightMm: 200 });
    collage().addItem({ x: 30, widthMm: 60 });
    setSize(600, 400);
    expect(geometry()).toEqual([[30, 0, 60, 100]]);
  });

  it('a frame reshaped under a zoomed picture keeps the picture’s proportions, in the same undo step', () => {
    resetStores({ prepare_collage_preview: { previewDataUrl: 'p' } }, 'collage');
    useFilmstripStore.setState({
      images: [{ id: 'fs-1', path: '/p/a.jpg', info: imageInfo({ width: 1200, height: 800 }) } as never],
    });
    useCollageStore.setState({ items: [] });
    const id = collage().addItem({ imageId: 'fs-1', widthMm: 150, heightMm: 100 });
    collage().setItemCrop(id, { x: 100, y: 100, width: 300, height: 200 });
    later();
    updateCollageItem(id, { widthMm: 100 });
    expect(collage().items[0].cropRect).toEqual({ x: 128, y: 78, width: 245, height: 245 });
    expect(labels()).toEqual(['updateItem']);
    undo();
    expect(collage().items[0]).toMatchObject({ widthMm: 150, cropRect: { x: 100, y: 100, width: 300, height: 200 } });
  });

  it('activating a frame takes the active image and selection from the strip', () => {
    resetStores({}, 'collage');
    useFilmstripStore.setState({ activeImageId: 'fs-1', selectedIds: new Set(['fs-1', 'fs-2']) });
    const id = collage().addItem();
    activateCollageFrame(id);
    expect(collage().activeItemId).toBe(id);
    expect(useFilmstripStore.getState()).toMatchObject({ activeImageId: null, selectedIds: new Set() });
  });
});

describe('filling a frame from a file', () => {
  beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => {}));

  it.each([
    { name: 'an image that loads fills the frame', loads: true, filled: true },
    { name: 'an image that fails to load fills nothing', loads: false, filled: false },
  ])('$name', async ({ loads, filled }) => {
    const fake = resetStores(
      {
        load_image: (args: Record<string, unknown>) => {
          if (!loads) throw 'Failed to read image';
          return imageInfo({ path: String(args.path), fileName: 'b.jpg' });
        },
        generate_filmstrip_thumbnail: { thumbnailDataUrl: 'data:t' },
        generate_source_preview: { sourcePreviewDataUrl: 'data:s' },
        generate_thumbnail: { thumbnailDataUrl: 'data:t', sourcePreviewDataUrl: 'data:s' },
        check_quality: {},
        prepare_collage_preview: { previewDataUrl: 'p' },
      },
      'collage',
    );
    const frame = collage().addItem();
    fake.dialogAnswers.push('/photos/b.jpg');
    await fillFrameFromFile(frame);
    await settle();
    expect(fake.dialogCalls[0]).toMatchObject({ multiple: false, filters: [{ name: 'Images' }] });
    const image = useFilmstripStore.getState().images.find((i) => i.path === '/photos/b.jpg');
    expect(collage().items[0].imageId).toBe(filled ? image!.id : null);
  });

  it('a cancelled dialog changes nothing', async () => {
    const fake = resetStores({}, 'collage');
    const frame = collage().addItem();
    await fillFrameFromFile(frame);
    expect(fake.callsOf('load_image')).toEqual([]);
    expect(collage().items[0].imageId).toBeNull();
  });
});

describe('templates from the layout', () => {
  it('without padding, slots are fractions of the whole face, optional values only where set', () => {
    resetStores();
    collage().addItem({ x: 30, y: 20, widthMm: 150, heightMm: 100 });
    collage().addItem({
      x: 0,
      y: 0,
      widthMm: 30,
      heightMm: 20,
      rotation: 15,
      opacity: 0.5,
      border: { widthMm: 1, color: '#000000' },
    });
    collage().addItem({ opacity: 1, shadow: { color: '#000000', blur: 2, offsetX: 1, offsetY: 1 } });
    expect(layoutSlots(collage().items, 300, 200, 0)).toEqual([
      { x: 0.1, y: 0.1, width: 0.5, height: 0.5 },
      { x: 0, y: 0, width: 0.1, height: 0.1, rotation: 15, border: { widthMm: 1, color: '#000000' }, opacity: 0.5 },
      { x: 0, y: 0, width: 100 / 300, height: 0.5, shadow: { color: '#000000', blur: 2, offsetX: 1, offsetY: 1 } },
    ]);
  });

  it.each([0, 6, 20])(
    'a layout saved as a template and applied again stays as it was (padding %d mm)',
    async (padding) => {
      resetStores({ save_collage_template: null, check_quality: {} });
      setSize(500, 200);
      collage().setCanvasPadding(padding);
      collage().addItem({ x: 25, y: 12, widthMm: 200, heightMm: 150, rotation: 10 });
      collage().addItem({ x: 240, y: 30, widthMm: 230, heightMm: 140 });
      const layout = () =>
        collage().items.map(({ x, y, widthMm, heightMm, rotation }) => [x, y, widthMm, heightMm, rotation]);
      const before = layout();
      for (const at of [1, 2]) {
        await saveLayoutAsTemplate(at);
        applyCollageTemplate(useCatalogueStore.getState().collageTemplates.at(-1)!);
        layout().forEach((frame, i) => frame.forEach((v, k) => expect(v).toBeCloseTo(before[i][k], 9)));
      }
    },
  );

  it('"+" saves a new user template named by the count of user ones; an update keeps id and name', async () => {
    const fake = resetStores({ save_collage_template: null, check_quality: {} });
    setSize(300, 200);
    collage().setCanvasPadding(0);
    await saveLayoutAsTemplate(); // no frames: nothing
    expect(fake.callsOf('save_collage_template')).toEqual([]);
    collage().addItem({ widthMm: 150, heightMm: 100 });
    await saveLayoutAsTemplate(1234);
    await saveLayoutAsTemplate(1235);
    const saved = fake.callsOf('save_collage_template').map((a) => a.template) as { id: string; name: string }[];
    expect(saved.map((t) => [t.id, t.name])).toEqual([
      ['user-1234', 'Vorlagen 1'],
      ['user-1235', 'Vorlagen 2'],
    ]);
    expect(saved[0]).toMatchObject({
      isBuiltIn: false,
      defaultGapMm: 5,
      items: [{ x: 0, y: 0, width: 0.5, height: 0.5 }],
    });
    const mine = useCatalogueStore.getState().collageTemplates.at(-1)!;
    collage().updateItem(collage().items[0].id, { widthMm: 300 });
    await updateTemplateFromLayout({ ...mine, defaultGapMm: 7 });
    expect(fake.callsOf('save_collage_template').at(-1)).toEqual({
      template: { ...mine, defaultGapMm: 7, items: [{ x: 0, y: 0, width: 1, height: 0.5 }] },
    });
  });
});
