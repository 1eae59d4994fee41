// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { ImageInfo } from '../core/types';
import { settle } from '../testing/fakeCore';
import { imageInfo, resetStores } from '../testing/stores';
import { useCanvasStore } from './canvasStore';
import { useFilmstripStore } from './filmstripStore';
import { useImageStore } from './imageStore';

const list = () => useFilmstripStore.getState();
const core = () =>
  resetStores({
    load_image: ({ path }: Record<string, unknown>) =>
      imageInfo({ path: path as string, fileName: String(path).split('/').pop() }),
    generate_thumbnail: { thumbnailDataUrl: 't', sourcePreviewDataUrl: 's' },
    generate_filmstrip_thumbnail: { thumbnailDataUrl: 'ft' },
    generate_source_preview: { sourcePreviewDataUrl: 'sp' },
    add_recent_file: [],
    check_quality: {},
  });

describe('addImages', () => {
  beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => {}));

  it('makes the first new image active and loads it through the image store', async () => {
    core();
    await list().addImages(['/p/a.jpg', '/p/b.JPG']);
    expect(list().images.map((i) => i.fileName)).toEqual(['a.jpg', 'b.JPG']);
    expect(list().activeImageId).toBe(list().images[0].id);
    expect(useImageStore.getState().filePath).toBe('/p/a.jpg');
    expect(list().images.every((i) => i.info && i.thumbnailUrl === 'ft')).toBe(true);
    expect(list().images[0].id).toMatch(/^fs-\d+-\d+$/);
  });

  it('adds a path already in the list once only, and shows nothing', async () => {
    const fake = core();
    await list().addImages(['/p/a.jpg']);
    await list().addImages(['/p/a.jpg']);
    expect(list().images).toHaveLength(1);
    expect(fake.messages).toEqual([]);
  });

  it('names the unsupported files in one message, at most once in two seconds', async () => {
    const fake = core();
    const now = vi.spyOn(Date, 'now').mockReturnValue(1_000_000);
    await list().addImages(['/p/a.JPG', '/p/notes.txt', '/p/noextension']);
    expect(list().images.map((i) => i.path)).toEqual(['/p/a.JPG']);
    expect(fake.messages).toHaveLength(1);
    expect(fake.messages[0].text).toContain('notes.txt\nnoextension');
    expect(fake.messages[0].options).toMatchObject({ kind: 'error' });
    now.mockReturnValue(1_001_500);
    await list().addImages(['/p/c.png', '/p/d.doc']);
    expect(fake.messages).toHaveLength(1);
    expect(list().images.map((i) => i.path)).toEqual(['/p/a.JPG', '/p/c.png']);
    now.mockRestore();
  });

  it('never loads more than four images at a time', async () => {
    const fake = core();
    const answers = fake.hold<ImageInfo>('load_image');
    let running = 0;
    let most = 0;
    const hold = fake.platform.invoke.bind(fake.platform);
    fake.platform.invoke = (command, args) => {
      if (command !== 'load_image') return hold(command, args);
      running++;
      most = Math.max(most, running);
      return hold<ImageInfo>(command, args).finally(() => running--) as never;
    };
    const paths = ['a', 'b', 'c', 'd', 'e', 'f'].map((n) => `/p/${n}.jpg`);
    const done = list().addImages(paths);
    for (let i = 0; i < 12; i++) {
      await settle();
      const next = answers.shift();
      if (next) next.resolve(imageInfo());
    }
    await done;
    // The active image's own load runs beside the four list loads.
    expect(most).toBeLessThanOrEqual(5);
    expect(list().images).toHaveLength(6);
  });

  it('drops an entry whose image cannot be read', async () => {
    const fake = core();
    fake.on('load_image', ({ path }: Record<string, unknown>) => {
      if (path === '/p/bad.jpg') throw 'corrupt';
      return imageInfo({ path: path as string });
    });
    await list().addImages(['/p/a.jpg', '/p/bad.jpg']);
    expect(list().images.map((i) => i.path)).toEqual(['/p/a.jpg']);
  });
});

describe('removing', () => {
  beforeEach(async () => {
    core();
    await list().addImages(['/p/a.jpg', '/p/b.jpg', '/p/c.jpg']);
    await settle();
  });

  it('the active image in the middle hands over to its follower', () => {
    const [, b, c] = list().images;
    list().setActiveImage(b.id);
    list().removeImage(b.id);
    expect(list().activeImageId).toBe(c.id);
    expect(useImageStore.getState().filePath).toBe('/p/c.jpg');
  });

  it('the last one hands over to the new last; the only one leaves nothing active', () => {
    const [a, b, c] = list().images;
    list().setActiveImage(c.id);
    list().removeImage(c.id);
    expect(list().activeImageId).toBe(b.id);
    list().removeImage(a.id);
    list().removeImage(b.id);
    expect(list().activeImageId).toBeNull();
    expect(useImageStore.getState().info).toBeNull();
  });

  it('switching back restores the canvas the image was left with', () => {
    const [a, b] = list().images;
    useCanvasStore.getState().setSize(500, 500);
    list().setActiveImage(b.id);
    useCanvasStore.getState().setSize(300, 200);
    list().setActiveImage(a.id);
    expect(useCanvasStore.getState().config).toMatchObject({ widthMm: 500, heightMm: 500 });
  });
});
