import { describe, expect, it } from 'vitest';
import { fileNameOf, hasAcceptedExtension, pathsOf } from './files';

describe('image file names', () => {
  it.each([
    ['/a/b/photo.JPG', true],
    ['/a/b/photo.heif', true],
    ['/a/b/notes.txt', false],
    ['/a/b/noextension', false],
    ['/a.b/noextension', false],
  ])('%s accepted: %s', (path, expected) => {
    expect(hasAcceptedExtension(path)).toBe(expected);
  });

  it.each([
    ['/home/u/photo.jpg', 'photo.jpg'],
    ['C:\\Users\\u\\photo.jpg', 'photo.jpg'],
    ['photo.jpg', 'photo.jpg'],
    ['/home/u/', '/home/u/'],
  ])('file name of %s', (path, expected) => {
    expect(fileNameOf(path)).toBe(expected);
  });

  it('turns a dialog answer into a list', () => {
    expect(pathsOf(null)).toEqual([]);
    expect(pathsOf('/a.jpg')).toEqual(['/a.jpg']);
    expect(pathsOf(['/a.jpg', '/b.png'])).toEqual(['/a.jpg', '/b.png']);
  });
});
