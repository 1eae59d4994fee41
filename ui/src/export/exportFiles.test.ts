import { describe, expect, it } from 'vitest';
import type { CanvasConfig, ImageInfo, WrapMethod } from '../core/types';
import {
  batchConfigOf,
  batchImages,
  batchStartFolder,
  canvasFileName,
  collageFileName,
  collageStartFolder,
  exportFilters,
  type BatchImage,
} from './exportFiles';

const config = (wrapMethod: WrapMethod, widthMm = 600, heightMm = 400): CanvasConfig => ({
  widthMm,
  heightMm,
  frameDepthMm: 40,
  overlapMm: 5,
  backMarginMm: 10,
  wrapMethod,
  outputDpi: 300,
});

describe('export file names', () => {
  it.each([
    ['photo.jpg', { type: 'mirror' }, 'tiff', 'photo_canvas_600x400_mirror.tiff'],
    ['photo.final.png', { type: 'solidColor', color: '#fff' }, 'jpeg', 'photo.final_canvas_600x400_color.jpg'],
    ['photo', { type: 'stretch' }, 'pdf', 'photo_canvas_600x400_stretch.pdf'],
    ['a.tif', { type: 'averageColor' }, 'jpeg', 'a_canvas_600x400_average.jpg'],
    ['a.tif', { type: 'imageWrap' }, 'jpeg', 'a_canvas_600x400_imagewrap.jpg'],
  ] as const)('%s with %o as %s is %s', (source, wrap, format, name) => {
    expect(canvasFileName(source, config(wrap), format)).toBe(name);
  });

  it('sizes appear as stored, fractions included', () => {
    expect(canvasFileName('a.jpg', config({ type: 'mirror' }, 609.6, 406.4), 'pdf')).toBe(
      'a_canvas_609.6x406.4_mirror.pdf',
    );
    expect(collageFileName(config({ type: 'mirror' }, 900, 300), 'tiff')).toBe('collage_900x300.tiff');
  });

  it.each([
    ['tiff', { name: 'TIFF', extensions: ['tiff', 'tif'] }],
    ['jpeg', { name: 'JPEG', extensions: ['jpg', 'jpeg'] }],
    ['pdf', { name: 'PDF', extensions: ['pdf'] }],
  ] as const)('the save dialog for %s offers only its filter', (format, filter) => {
    expect(exportFilters(format)).toEqual([filter]);
  });
});

const info = { path: '/p/x.jpg' } as ImageInfo;
const image = (id: string, path: string, loaded = true, own: CanvasConfig | null = config({ type: 'mirror' })) =>
  ({
    id,
    path,
    fileName: path,
    thumbnailUrl: null,
    info: loaded ? info : null,
    settings: { config: own },
  }) as BatchImage;

describe('batch images', () => {
  const strip = [image('a', '/one/a.jpg'), image('b', '/two/b.jpg'), image('c', '/three/c.jpg')];

  it('exports the selection in strip order, or everything without one', () => {
    expect(batchImages(strip, new Set(['c', 'a'])).map((i) => i.id)).toEqual(['a', 'c']);
    expect(batchImages(strip, new Set()).map((i) => i.id)).toEqual(['a', 'b', 'c']);
  });

  it('ignores selected ids of images no longer in the strip', () => {
    expect(batchImages(strip, new Set(['gone'])).map((i) => i.id)).toEqual(['a', 'b', 'c']);
    expect(batchImages(strip, new Set(['gone', 'b'])).map((i) => i.id)).toEqual(['b']);
  });

  it('an image sends its own canvas only once loaded', () => {
    expect(batchConfigOf(strip[0])).toEqual(strip[0].settings.config);
    expect(batchConfigOf(image('d', '/d.jpg', false))).toBeNull();
    expect(batchConfigOf(image('e', '/e.jpg', true, null))).toBeNull();
  });

  it('the folder dialog starts at the first selected image, else the first image', () => {
    expect(batchStartFolder(strip, new Set(['c', 'b']))).toBe('/two');
    expect(batchStartFolder(strip, new Set())).toBe('/one');
    expect(batchStartFolder([], new Set())).toBeNull();
  });
});

describe('collage start folder', () => {
  const images = [
    { id: 'a', path: '/strip/a.jpg' },
    { id: 'b', path: '/frame/b.jpg' },
    { id: 'c', path: '/back/c.jpg' },
  ];
  const frame = (imageId: string | null) => ({ imageId }) as never;
  it.each([
    ['first framed picture', [frame(null), frame('gone'), frame('b')], 'c', '/frame'],
    ['background without framed pictures', [frame(null)], 'c', '/back'],
    ['first strip image otherwise', [], null, '/strip'],
  ])('%s', (_, items, backgroundImageId, folder) => {
    expect(collageStartFolder({ items, backgroundImageId }, images)).toBe(folder);
  });
});
