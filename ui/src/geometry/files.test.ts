import { describe, expect, it } from 'vitest';
import { fileNameOf, folderOf, hasAcceptedExtension, pathInFolder, pathsOf, stemOf } from './files';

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

describe('folders and default paths', () => {
  it.each([
    ['/home/u/photo.jpg', '/home/u'],
    ['/photo.jpg', '/'],
    ['\\photo.jpg', '\\'],
    ['C:\\photo.jpg', 'C:\\'],
    ['C:\\Users\\u\\photo.jpg', 'C:\\Users\\u'],
    ['D:/photo.jpg', 'D:\\'],
    ['/home/u/dir.v2/photo', '/home/u/dir.v2'],
    ['photo.jpg', null],
    ['', null],
  ])('folder of %s is %o', (path, folder) => {
    expect(folderOf(path)).toBe(folder);
  });

  it.each([
    ['/home/u', 'a.jpg', '/home/u/a.jpg'],
    ['/', 'a.jpg', '/a.jpg'],
    ['C:\\', 'a.jpg', 'C:\\a.jpg'],
    ['C:\\Users\\u', 'a.jpg', 'C:\\Users\\u\\a.jpg'],
    ['C:\\Users/u', 'a.jpg', 'C:\\Users/u/a.jpg'],
    [null, 'a.jpg', 'a.jpg'],
    ['', 'a.jpg', 'a.jpg'],
  ])('%o joined with %s is %s', (folder, name, path) => {
    expect(pathInFolder(folder, name)).toBe(path);
  });

  it.each([
    ['photo.jpg', 'photo'],
    ['photo.final.tiff', 'photo.final'],
    ['photo', 'photo'],
    ['.hidden', ''],
  ])('stem of %s is %s', (name, stem) => {
    expect(stemOf(name)).toBe(stem);
  });
});
