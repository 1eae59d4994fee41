// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { BatchJob, ImageInfo, LogoProfile } from '../core/types';
import { historyEntries, redo, undo } from '../history/undo';
import { settle } from '../testing/fakeCore';
import { imageInfo, resetStores } from '../testing/stores';
import { useCollageStore } from '../stores/collageStore';
import { selectedImageIds, useFilmstripStore } from '../stores/filmstripStore';
import { useImageStore } from '../stores/imageStore';
import { useJobStore } from '../stores/jobStore';
import { useStatusStore } from '../stores/statusStore';
import { addImages } from './addImages';
import { applySettingsToSelected } from './applySettingsToSelected';
import { clearAllImages } from './clearAll';
import { activateCollageFrame, assignCollageImage, setCollageBackgroundImage, updateCollageItem } from './collage';
import { exportAll } from './exportAll';
import { setCrop, setEdgeLabelConfig, setMarkerConfig, setSelectedLogoProfile, setSize } from './jobSettings';
import { removeImage, removeImages } from './removeImage';
import { selectImage } from './selectImage';
import { findEntry, printSettingsOf } from './stripEntry';
import { setAppMode } from './switchMode';

const strip = () => useFilmstripStore.getState();
const settings = () => useJobStore.getState().settings;
const ids = () => strip().images.map((i) => i.id);

/** A core whose images are named like /p/<name>_<width>x<height>.jpg, 6000 × 4000 otherwise. */
function core(extra: Record<string, unknown> = {}) {
  return resetStores({
    load_image: ({ path }: Record<string, unknown>) => {
      const p = String(path);
      const size = /_(\d+)x(\d+)\./.exec(p);
      return imageInfo({
        path: p,
        fileName: p.split('/').pop(),
        ...(size ? { width: Number(size[1]), height: Number(size[2]) } : {}),
      });
    },
    generate_thumbnail: { thumbnailDataUrl: 't', sourcePreviewDataUrl: 's' },
    generate_filmstrip_thumbnail: { thumbnailDataUrl: 'ft' },
    generate_source_preview: { sourcePreviewDataUrl: 'sp' },
    add_recent_file: [],
    check_quality: {},
    save_settings: null,
    ...extra,
  });
}

beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => {}));
afterEach(() => vi.restoreAllMocks());

describe('adding images', () => {
  it('makes the first new image active and loads it through the image store', async () => {
    core();
    await addImages(['/p/a.jpg', '/p/b.JPG']);
    expect(strip().images.map((i) => i.fileName)).toEqual(['a.jpg', 'b.JPG']);
    expect(strip().activeImageId).toBe(strip().images[0].id);
    expect(useImageStore.getState().filePath).toBe('/p/a.jpg');
    expect(strip().images.every((i) => i.info && i.thumbnailUrl === 'ft')).toBe(true);
    expect(strip().images[0].id).toMatch(/^fs-\d+-\d+$/);
  });

  it('adds a path already in the list once only, and shows nothing', async () => {
    const fake = core();
    await addImages(['/p/a.jpg', '/p/a.jpg']);
    await addImages(['/p/a.jpg']);
    expect(strip().images).toHaveLength(1);
    expect(fake.messages).toEqual([]);
  });

  it('names the unsupported files in one message, at most once in two seconds', async () => {
    const fake = core();
    const now = vi.spyOn(Date, 'now').mockReturnValue(1_000_000);
    await addImages(['/p/a.JPG', '/p/notes.txt', '/p/noextension']);
    expect(strip().images.map((i) => i.path)).toEqual(['/p/a.JPG']);
    expect(fake.messages).toHaveLength(1);
    expect(fake.messages[0].text).toContain('notes.txt\nnoextension');
    expect(fake.messages[0].options).toMatchObject({ kind: 'error', title: 'Nicht unterstütztes Bildformat' });
    now.mockReturnValue(1_001_500);
    await addImages(['/p/c.png', '/p/d.doc']);
    expect(fake.messages).toHaveLength(1);
    expect(strip().images.map((i) => i.path)).toEqual(['/p/a.JPG', '/p/c.png']);
    now.mockReturnValue(1_003_600);
    await addImages(['/p/e.gif']);
    expect(fake.messages).toHaveLength(2);
  });

  it('never loads more than four images of the list at a time', async () => {
    const fake = core();
    const answers = fake.hold<ImageInfo>('load_image');
    let running = 0;
    let most = 0;
    const invoke = fake.platform.invoke.bind(fake.platform);
    fake.platform.invoke = (command, args) => {
      if (command !== 'generate_filmstrip_thumbnail' && command !== 'load_image') return invoke(command, args);
      if (command === 'load_image') {
        running++;
        most = Math.max(most, running);
      } else running--;
      return invoke(command, args) as never;
    };
    const done = addImages(['a', 'b', 'c', 'd', 'e', 'f'].map((n) => `/p/${n}.jpg`));
    for (let i = 0; i < 20; i++) {
      await settle();
      answers.shift()?.resolve(imageInfo());
    }
    await done;
    // The active image's own load through the image store runs beside the four list loads.
    expect(most).toBeLessThanOrEqual(5);
    expect(strip().images).toHaveLength(6);
    expect(strip().activeImageId).toBe(strip().images[0].id);
  });

  it('drops an entry whose image cannot be read and says so in the status bar', async () => {
    const fake = core();
    fake.on('load_image', ({ path }: Record<string, unknown>) => {
      if (path === '/p/bad.jpg') throw 'corrupt';
      return imageInfo({ path: path as string });
    });
    await addImages(['/p/a.jpg', '/p/bad.jpg']);
    expect(strip().images.map((i) => i.path)).toEqual(['/p/a.jpg']);
    expect(console.error).toHaveBeenCalledWith('Failed to load thumbnail for bad.jpg:', 'corrupt');
  });

  it('an active image that cannot be read hands over like a removed one', async () => {
    const fake = core();
    fake.on('load_image', ({ path }: Record<string, unknown>) => {
      if (String(path).includes('bad')) throw 'corrupt';
      return imageInfo({ path: path as string });
    });
    await addImages(['/p/bad.jpg', '/p/b.jpg']);
    expect(strip().images.map((i) => i.path)).toEqual(['/p/b.jpg']);
    expect(strip().activeImageId).toBe(strip().images[0].id);
    expect(useImageStore.getState().filePath).toBe('/p/b.jpg');

    await addImages(['/p/bad2.jpg']);
    expect(strip().activeImageId).toBe(strip().images[0].id);
    clearAllImages();
    await addImages(['/p/bad3.jpg']);
    // Nothing left to show: no image is active, and the image store keeps the reason.
    expect(strip().activeImageId).toBeNull();
    expect(useImageStore.getState().error).toBe('corrupt');
    await addImages(['/p/c.jpg']);
    expect(useImageStore.getState().filePath).toBe('/p/c.jpg');
  });

  it.each([
    ['the only image', ['/p/bad.jpg'], { image: 'corrupt', failure: null }],
    ['an image behind the one shown', ['/p/a.jpg', '/p/bad.jpg'], { image: null, failure: 'corrupt' }],
    ['the image shown, with another to follow', ['/p/bad.jpg', '/p/b.jpg'], { image: null, failure: 'corrupt' }],
  ])('a failed load of %s is told once in the status bar', async (_, paths, told) => {
    const fake = core();
    fake.on('load_image', ({ path }: Record<string, unknown>) => {
      if (String(path).includes('bad')) throw 'corrupt';
      return imageInfo({ path: path as string });
    });
    await addImages(paths);
    await settle();
    expect(useImageStore.getState().error).toBe(told.image);
    expect(useStatusStore.getState().failure?.detail ?? null).toBe(told.failure);
  });

  it('an image of the collage maker gets its canvas, its order label and a centred crop', async () => {
    const fake = core();
    fake.on('load_image', ({ path }: Record<string, unknown>) =>
      imageInfo({
        path: path as string,
        collageMakerWidth: 300,
        collageMakerHeight: 200,
        collageMakerOrder: 'A-17',
        collageMakerItem: '2',
      }),
    );
    await addImages(['/p/order.jpg']);
    const expected = {
      config: expect.objectContaining({ widthMm: 300, heightMm: 200 }),
      crop: { x: 0, y: 0, width: 6000, height: 4000 },
      edgeLabelConfig: expect.objectContaining({
        enabled: true,
        customText: 'A-17/2',
        fields: ['fileName', 'format', 'date', 'customText'],
      }),
    };
    expect(strip().images[0].settings).toMatchObject(expected);
    expect(settings()).toMatchObject(expected);
    expect(historyEntries().undo).toEqual([]);
  });
});

describe('switching images', () => {
  beforeEach(async () => {
    core();
    await addImages(['/p/a.jpg', '/p/b_4000x6000.jpg', '/p/c.jpg']);
    await settle();
  });

  it('each image keeps its own crop and canvas size, and a crop is fitted to the image', async () => {
    const [a, b] = strip().images;
    setSize(500, 500);
    setCrop({ x: 100, y: 200, width: 3000, height: 3000 });
    selectImage(b.id);
    // Never cropped: the standard size that fits the portrait image.
    expect(settings().config).toMatchObject({ widthMm: 200, heightMm: 300 });
    setSize(300, 200);
    selectImage(a.id);
    expect(settings()).toMatchObject({
      config: expect.objectContaining({ widthMm: 500, heightMm: 500 }),
      crop: { x: 100, y: 200, width: 3000, height: 3000 },
    });
    selectImage(b.id);
    expect(settings()).toMatchObject({
      config: expect.objectContaining({ widthMm: 300, heightMm: 200 }),
      crop: { x: 0, y: 1667, width: 4000, height: 2667 },
    });
  });

  it('an image chosen in collage mode brings its own settings back once the mode is left', () => {
    const [a, b] = strip().images;
    setSize(500, 500);
    setAppMode('collage');
    selectImage(b.id);
    setAppMode('single');
    expect(strip().activeImageId).toBe(b.id);
    expect(settings().config).toMatchObject({ widthMm: 200, heightMm: 300 });
    selectImage(a.id);
    expect(settings().config).toMatchObject({ widthMm: 500, heightMm: 500 });
  });

  it('the collage’s settings stay the collage’s: the image keeps its own and the collage gets its own back', () => {
    const [a, b] = strip().images;
    setSize(500, 500);
    setAppMode('collage');
    setSize(600, 400);
    const frames = useCollageStore.getState().items;
    setAppMode('single');
    expect(strip().activeImageId).toBe(a.id);
    expect(settings().config).toMatchObject({ widthMm: 500, heightMm: 500 });
    selectImage(b.id);
    selectImage(a.id);
    expect(settings().config).toMatchObject({ widthMm: 500, heightMm: 500 });
    setAppMode('collage');
    expect(settings().config).toMatchObject({ widthMm: 600, heightMm: 400 });
    expect(useCollageStore.getState().items).toBe(frames);
    setAppMode('single');
    expect(settings().config).toMatchObject({ widthMm: 500, heightMm: 500 });
  });

  it('a frame made active in collage mode hands the strip back as it was when the mode is left', () => {
    const [a, b] = strip().images;
    setSize(500, 500);
    setAppMode('collage');
    activateCollageFrame(useCollageStore.getState().items[0].id);
    expect(strip().activeImageId).toBeNull();
    setSize(500, 200);
    setAppMode('single');
    expect(strip().activeImageId).toBe(a.id);
    expect(useImageStore.getState().filePath).toBe(a.path);
    expect(settings().config).toMatchObject({ widthMm: 500, heightMm: 500 });
    // The image it had is gone: the first one of the strip, with the size that fits it.
    setAppMode('collage');
    activateCollageFrame(useCollageStore.getState().items[0].id);
    removeImages([a.id]);
    setAppMode('single');
    expect(strip().activeImageId).toBe(b.id);
    expect(useImageStore.getState().filePath).toBe(b.path);
    expect(settings().config).toMatchObject({ widthMm: 200, heightMm: 300 });
  });

  it('a crop that no longer fits the image is fitted into it on the way in', () => {
    const [, b] = strip().images;
    // A landscape image's crop, carried to the portrait image without its size known then.
    strip().updateImage(b.id, (image) => ({
      settings: { ...image.settings, crop: { x: 500, y: 0, width: 6000, height: 4000 } },
    }));
    selectImage(b.id);
    expect(settings().crop).toEqual({ x: 0, y: 0, width: 4000, height: 2667 });
  });

  it('is no edit: undo afterwards never writes one image’s settings onto another', () => {
    const [a, b] = strip().images;
    setSize(500, 500);
    selectImage(b.id);
    expect(historyEntries().undo).toEqual([]);
    const before = settings();
    undo();
    expect(settings()).toBe(before);
    selectImage(a.id);
    undo();
    expect(settings().config).toMatchObject({ widthMm: 300, heightMm: 200 });
    expect(strip().activeImageId).toBe(a.id);
  });

  it('shows a loaded image from the cache and fetches the neighbours’ previews ahead', async () => {
    const fake = core();
    await addImages(['/p/a.jpg', '/p/b.jpg', '/p/c.jpg', '/p/d.jpg']);
    await settle();
    useFilmstripStore.setState({
      images: strip().images.map((i) => ({ ...i, sourcePreviewUrl: i.path === '/p/b.jpg' ? 'have' : null })),
    });
    fake.calls.length = 0;
    selectImage(strip().images[2].id);
    await settle();
    expect(fake.callsOf('load_image')).toEqual([]);
    expect(useImageStore.getState()).toMatchObject({ filePath: '/p/c.jpg', isFreshLoad: false });
    expect(fake.callsOf('generate_source_preview').map((a) => a.path)).toEqual(['/p/c.jpg', '/p/d.jpg']);
  });
});

describe('images opened in collage mode', () => {
  const logo = {
    id: 'l1',
    name: 'Studio',
    filePath: '/logos/studio.png',
    thumbnailDataUrl: '',
    position: 'bottomRight',
    sizePercent: 10,
    opacity: 1,
    marginMm: 5,
  } as LogoProfile;

  it.each([
    ['beside an image opened before', ['/p/a.jpg']],
    ['into an empty strip', []],
  ])('start from single mode’s settings with their own size, %s', async (_, before) => {
    core();
    await addImages(before);
    await settle();
    setMarkerConfig({ ...settings().markerConfig, showStapleMarks: false });
    const single = settings();
    setAppMode('collage');
    setSize(500, 200);
    setMarkerConfig({ ...settings().markerConfig, showCutLines: false, lineWidth: 5 });
    setEdgeLabelConfig({ ...settings().edgeLabelConfig, enabled: true, customText: 'collage' });
    setSelectedLogoProfile(logo);
    await addImages(['/p/d_4000x6000.jpg']);
    await settle();
    const d = strip().images.find((i) => i.path === '/p/d_4000x6000.jpg')!;
    const expected = {
      config: { ...single.config, widthMm: 200, heightMm: 300 },
      markerConfig: single.markerConfig,
      edgeLabelConfig: single.edgeLabelConfig,
      selectedLogoProfile: null,
    };
    setAppMode('single');
    // What a batch prints it with, before it was ever selected, and what it shows once it is.
    expect(printSettingsOf(findEntry(d.id)!)).toMatchObject(expected);
    selectImage(d.id);
    expect(settings()).toMatchObject(expected);
    setAppMode('collage');
    expect(settings()).toMatchObject({
      config: expect.objectContaining({ widthMm: 500, heightMm: 200 }),
      selectedLogoProfile: logo,
    });
  });
});

describe('selection', () => {
  beforeEach(async () => {
    core();
    await addImages(['a', 'b', 'c', 'd', 'e'].map((n) => `/p/${n}.jpg`));
  });

  it.each([
    ['forwards', 1, 3, [1, 2, 3]],
    ['backwards', 3, 1, [1, 2, 3]],
    ['a single image', 2, 2, [2]],
  ])('a range %s adds both ends and all between', (_name, from, to, expected) => {
    strip().toggleSelection(ids()[4]);
    strip().selectRange(ids()[from], ids()[to]);
    expect(selectedImageIds(strip())).toEqual([...expected, 4].map((i) => ids()[i]));
  });

  it('a range with an unknown end selects nothing', () => {
    strip().selectRange(ids()[0], 'fs-gone');
    expect(strip().selectedIds.size).toBe(0);
  });

  it('Ctrl toggles, select all takes every image, and removed images no longer count', () => {
    strip().toggleSelection(ids()[1]);
    strip().toggleSelection(ids()[1]);
    expect(strip().selectedIds.size).toBe(0);
    strip().selectAll();
    const gone = ids()[2];
    removeImages([gone]);
    expect(strip().selectedIds.has(gone)).toBe(true);
    expect(selectedImageIds(strip())).toEqual(ids());
  });
});

describe('removing', () => {
  beforeEach(async () => {
    core();
    await addImages(['/p/a.jpg', '/p/b.jpg', '/p/c.jpg']);
    await settle();
  });

  it('the active image in the middle hands over to its follower with the follower’s settings', () => {
    const [, b, c] = strip().images;
    selectImage(c.id);
    setSize(500, 500);
    selectImage(b.id);
    removeImages([b.id]);
    expect(strip().activeImageId).toBe(c.id);
    expect(useImageStore.getState().filePath).toBe('/p/c.jpg');
    expect(settings().config).toMatchObject({ widthMm: 500, heightMm: 500 });
  });

  it('the last one hands over to the new last; the only one leaves nothing active', () => {
    const [a, b, c] = strip().images;
    selectImage(c.id);
    removeImages([c.id]);
    expect(strip().activeImageId).toBe(b.id);
    removeImages([a.id, b.id]);
    expect(strip().activeImageId).toBeNull();
    expect(useImageStore.getState().info).toBeNull();
  });

  it('the menu removes the selection, else the active image', () => {
    const [a, b, c] = strip().images;
    strip().toggleSelection(b.id);
    strip().toggleSelection(c.id);
    removeImage.run();
    expect(ids()).toEqual([a.id]);
    expect(strip().selectedIds.size).toBe(0);
    removeImage.run();
    expect(ids()).toEqual([]);
  });

  it('an undo after pictures left the strip brings back no frame or background that refers to them', () => {
    const [a, b] = strip().images;
    setAppMode('collage');
    const frame = useCollageStore.getState().items[0].id;
    assignCollageImage(frame, a.id);
    setCollageBackgroundImage(a.id);
    vi.spyOn(Date, 'now').mockReturnValue(Date.now() + 1000);
    updateCollageItem(frame, { x: 40 });
    setCollageBackgroundImage(b.id);
    removeImages([a.id]);
    const state = () => {
      const c = useCollageStore.getState();
      return [c.items[0].imageId, c.items[0].x, c.backgroundImageId];
    };
    // The move and the background are edits of two controls: two steps.
    undo();
    expect(state()).toEqual([null, 40, null]);
    undo();
    expect(state()).toEqual([null, 6, null]);
    redo();
    redo();
    expect(state()).toEqual([null, 40, b.id]);
    clearAllImages();
    undo();
    expect(state()[2]).toBeNull();
  });

  it('frames of the collage lose the pictures that left; clearing empties all', () => {
    const [a, b] = strip().images;
    useCollageStore.setState({
      items: [a, b].map((image, i) => ({
        id: `f${i}`,
        imageId: image.id,
        x: 0,
        y: 0,
        widthMm: 10,
        heightMm: 10,
        cropRect: { x: 0, y: 0, width: 1, height: 1 },
        rotation: 0,
        zIndex: i,
        border: null,
        shadow: null,
        opacity: 1,
      })),
      backgroundImageId: b.id,
    });
    removeImages([a.id]);
    expect(useCollageStore.getState().items.map((i) => [i.imageId, i.cropRect])).toEqual([
      [null, null],
      [b.id, { x: 0, y: 0, width: 1, height: 1 }],
    ]);
    clearAllImages();
    expect(useCollageStore.getState().items.every((i) => i.imageId === null)).toBe(true);
    expect(useCollageStore.getState().backgroundImageId).toBeNull();
    expect(strip().images).toEqual([]);
    expect(useImageStore.getState().filePath).toBeNull();
  });
});

describe('copying settings to the selection', () => {
  beforeEach(async () => {
    core();
    await addImages(['/p/land.jpg', '/p/port_4000x6000.jpg', '/p/square_3000x3000.jpg', '/p/wide_8000x4000.jpg']);
    await settle();
    setSize(600, 400);
  });

  it('turns the canvas for an image of the other orientation, never for a square one', () => {
    strip().selectAll();
    applySettingsToSelected();
    const configs = strip().images.map((i) => [i.settings.config.widthMm, i.settings.config.heightMm]);
    expect(configs).toEqual([
      [600, 400],
      [400, 600],
      [600, 400],
      [600, 400],
    ]);
  });

  it('carries the crop’s zoom and centre over to each image’s pixels', () => {
    // Half the full 3:2 crop, in the upper left quarter of the landscape image.
    setCrop({ x: 0, y: 0, width: 3000, height: 2000 });
    strip().selectAll();
    applySettingsToSelected();
    const [land, port, , wide] = strip().images;
    expect(land.settings.crop).toEqual({ x: 0, y: 0, width: 3000, height: 2000 });
    // Portrait 4000 × 6000 at 2:3: full crop 4000 × 6000, half is 2000 × 3000 around (1000, 1500).
    expect(port.settings.crop).toEqual({ x: 0, y: 0, width: 2000, height: 3000 });
    // 8000 × 4000 at 3:2: full crop 6000 × 4000, half 3000 × 2000 around (2000, 1000).
    expect(wide.settings.crop).toEqual({ x: 500, y: 0, width: 3000, height: 2000 });
  });

  it('leaves images that are not selected, and the job itself, as they were', () => {
    const before = strip().images[3].settings;
    const job = settings();
    strip().toggleSelection(strip().images[1].id);
    applySettingsToSelected();
    expect(strip().images[3].settings).toBe(before);
    expect(settings()).toBe(job);
  });
});

describe('batch export', () => {
  it('exports the chosen images in the chosen order, skipping images no longer in the list', async () => {
    const fake = core({ batch_process: { total: 2, succeeded: 2, failed: 0, errors: [], cancelled: false } });
    await addImages(['/p/a.jpg', '/p/b.jpg', '/p/c.jpg']);
    const [a, b, c] = strip().images;
    removeImages([b.id]);
    const pending = exportAll('/out', settings().config, 'jpeg', ['crosswise', null, 'lengthwise'], [c.id, b.id, a.id]);
    expect(strip().isExportingAll).toBe(true);
    await pending;
    const jobs = fake.callsOf('batch_process')[0].jobs as BatchJob[];
    expect(jobs.map((j) => [j.inputPath, j.orientation])).toEqual([
      ['/p/c.jpg', 'crosswise'],
      ['/p/a.jpg', 'lengthwise'],
    ]);
    expect(strip().isExportingAll).toBe(false);
  });

  it('a failed batch is reported and ends the export', async () => {
    core({
      batch_process: () => {
        throw 'no space';
      },
    });
    await addImages(['/p/a.jpg']);
    await exportAll('/out', settings().config);
    expect(console.error).toHaveBeenCalledWith('Batch export failed:', 'no space');
    expect(strip().isExportingAll).toBe(false);
  });
});
