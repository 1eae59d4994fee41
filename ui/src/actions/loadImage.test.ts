// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { ImageInfo, ThumbnailResult } from '../core/types';
import { settle } from '../testing/fakeCore';
import { imageInfo, resetStores } from '../testing/stores';
import { useCatalogueStore } from '../stores/catalogueStore';
import { useImageStore } from '../stores/imageStore';
import { loadImage, restoreImage } from './loadImage';

const image = () => useImageStore.getState();
const thumbs = (name: string): ThumbnailResult => ({
  thumbnailDataUrl: `t:${name}`,
  sourcePreviewDataUrl: `s:${name}`,
});

describe('loadImage', () => {
  beforeEach(() => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
  });

  it('loads the record, then the previews, and records the file as recent', async () => {
    const fake = resetStores({
      load_image: ({ path }: Record<string, unknown>) => imageInfo({ path: path as string }),
      generate_thumbnail: thumbs('a'),
      add_recent_file: ['/photos/a.jpg'],
    });
    const pending = loadImage('/photos/a.jpg');
    expect(image()).toMatchObject({ isLoading: true, isThumbnailLoading: false, error: null });
    await pending;
    await settle();
    expect(image()).toMatchObject({
      filePath: '/photos/a.jpg',
      thumbnailUrl: 't:a',
      sourcePreviewUrl: 's:a',
      isLoading: false,
      isThumbnailLoading: false,
      isFreshLoad: true,
    });
    expect(fake.callsOf('add_recent_file')).toEqual([{ filePath: '/photos/a.jpg' }]);
    expect(useCatalogueStore.getState().recentFiles).toEqual(['/photos/a.jpg']);
  });

  it('a file the core cannot read empties the store and keeps the core message', async () => {
    resetStores({
      load_image: () => {
        throw 'Unsupported format';
      },
    });
    useImageStore.setState({ info: imageInfo(), filePath: '/photos/a.jpg', thumbnailUrl: 't' });
    await loadImage('/photos/bad.jpg');
    expect(image()).toMatchObject({
      info: null,
      filePath: null,
      thumbnailUrl: null,
      error: 'Unsupported format',
      isLoading: false,
    });
  });

  it('a failure without a message text reads "Failed to load image"', async () => {
    resetStores({
      load_image: () => {
        throw { code: 1 };
      },
    });
    await loadImage('/x.jpg');
    expect(image().error).toBe('Failed to load image');
  });

  it('ignores the first image thumbnail after switching to a second one', async () => {
    const fake = resetStores({
      load_image: ({ path }: Record<string, unknown>) => imageInfo({ path: path as string }),
      add_recent_file: [],
    });
    const answers = fake.hold<ThumbnailResult>('generate_thumbnail');
    const first = loadImage('/photos/a.jpg');
    await settle();
    const second = loadImage('/photos/b.jpg');
    await settle();
    answers[0].resolve(thumbs('a'));
    await first;
    expect(image()).toMatchObject({ filePath: '/photos/b.jpg', thumbnailUrl: null, isThumbnailLoading: true });
    answers[1].resolve(thumbs('b'));
    await second;
    expect(image()).toMatchObject({ thumbnailUrl: 't:b', isThumbnailLoading: false });
  });

  it('a late information record never replaces a newer image', async () => {
    const fake = resetStores({ generate_thumbnail: thumbs('x'), add_recent_file: [] });
    const answers = fake.hold<ImageInfo>('load_image');
    const first = loadImage('/photos/a.jpg');
    const second = loadImage('/photos/b.jpg');
    answers[1].resolve(imageInfo({ path: '/photos/b.jpg' }));
    await second;
    answers[0].resolve(imageInfo({ path: '/photos/a.jpg' }));
    await first;
    expect(image().info?.path).toBe('/photos/b.jpg');
    expect(fake.callsOf('add_recent_file')).toEqual([{ filePath: '/photos/b.jpg' }]);
  });

  it('a failed thumbnail only ends the wait', async () => {
    resetStores({
      load_image: imageInfo(),
      add_recent_file: [],
      generate_thumbnail: () => {
        throw 'no thumb';
      },
    });
    await loadImage('/photos/a.jpg');
    expect(image()).toMatchObject({ info: imageInfo(), isThumbnailLoading: false, error: null });
  });
});

describe('restoring and clearing', () => {
  it('a restore from the strip makes a load still on its way stale', async () => {
    const fake = resetStores({ generate_thumbnail: thumbs('a'), add_recent_file: [] });
    const answers = fake.hold<ImageInfo>('load_image');
    const pending = loadImage('/photos/a.jpg');
    restoreImage('/photos/b.jpg', imageInfo({ path: '/photos/b.jpg' }), 't:b', 's:b');
    answers[0].resolve(imageInfo({ path: '/photos/a.jpg' }));
    await pending;
    expect(image()).toMatchObject({ filePath: '/photos/b.jpg', thumbnailUrl: 't:b', isFreshLoad: false });
  });

  it('restoring without a source preview waits for it until it is set', () => {
    resetStores();
    image().restoreFromCache('/photos/a.jpg', imageInfo(), 't', null);
    expect(image()).toMatchObject({ isThumbnailLoading: true, isFreshLoad: false, isLoading: false });
    image().setSourcePreview('s');
    expect(image()).toMatchObject({ sourcePreviewUrl: 's', isThumbnailLoading: false });
  });

  it('clearing after a fresh load keeps isFreshLoad', async () => {
    resetStores({ load_image: imageInfo(), generate_thumbnail: thumbs('a'), add_recent_file: [] });
    await loadImage('/photos/a.jpg');
    image().clearImage();
    expect(image()).toMatchObject({ info: null, filePath: null, isFreshLoad: true });
  });
});
