import { describe, expect, it } from 'vitest';
import {
  coverCrop,
  cropForAspect,
  dpiColor,
  dragBackground,
  dragRotation,
  drawingOrder,
  editorScale,
  effectiveDpi,
  frameAt,
  gridLineColor,
  overlaps,
  panCrop,
  pictureLayout,
  pointerAngle,
  shadowCssColor,
  wheelZoomCrop,
} from './frameGeometry';

describe('editor scale', () => {
  it.each([
    // 1000 x 700 px area: (1000 - 80 - 72) / 300 = 2.8266..., (700 - 80) / 200 = 3.1
    { w: 1000, h: 700, face: [300, 200], want: 848 / 300 },
    { w: 1000, h: 300, face: [300, 200], want: 220 / 200 },
    { w: 4000, h: 4000, face: [100, 100], want: 4 },
    // A window smaller than its margins never gives a scale of 0 or less.
    { w: 100, h: 50, face: [300, 200], want: 0.05 },
    { w: 0, h: 0, face: [0, 0], want: 0.05 },
  ])('$w x $h', ({ w, h, face, want }) => {
    expect(editorScale(w, h, face[0], face[1])).toBe(want);
  });
});

describe('rotation by handle', () => {
  it.each([
    { start: 0, from: 0, to: 30, shift: false, want: 30 },
    { start: 350, from: 0, to: 20, shift: false, want: 10 },
    { start: 10, from: 90, to: 60, shift: false, want: 340 },
    { start: 0, from: 0, to: 22.4, shift: true, want: 15 },
    { start: 0, from: 0, to: 22.5, shift: true, want: 30 },
    { start: 350, from: 0, to: 9, shift: true, want: 0 },
    { start: 0, from: 0, to: 12.34, shift: false, want: 12.3 },
    { start: 0, from: 0, to: 359.96, shift: false, want: 0 },
    { start: 0, from: -180, to: 180, shift: false, want: 0 },
  ])('$start + ($to - $from), shift $shift', ({ start, from, to, shift, want }) => {
    expect(dragRotation(start, from, to, shift)).toBe(want);
  });

  it('angles are measured with y growing downwards', () => {
    expect(pointerAngle(0, 0, 10, 0)).toBe(0);
    expect(pointerAngle(0, 0, 0, 10)).toBe(90);
    expect(pointerAngle(0, 0, -10, 0)).toBe(180);
  });
});

describe('picture inside a frame', () => {
  it.each([
    // 6000 x 4000 in a square frame: the middle 4000 x 4000.
    { img: [6000, 4000], aspect: 1, want: { x: 1000, y: 0, width: 4000, height: 4000 } },
    // Into a wide frame: full width, height 6000 / 3 = 2000, centred.
    { img: [6000, 4000], aspect: 3, want: { x: 0, y: 1000, width: 6000, height: 2000 } },
    // Exactly the image's aspect is not wider: the full image.
    { img: [6000, 4000], aspect: 1.5, want: { x: 0, y: 0, width: 6000, height: 4000 } },
    // Halves round up: width round(3 * 0.5) = 2, x round((3 - 2) / 2) = 1.
    { img: [3, 3], aspect: 0.5, want: { x: 1, y: 0, width: 2, height: 3 } },
    { img: [3, 5], aspect: 1.2, want: { x: 0, y: 1, width: 3, height: 3 } },
    { img: [5, 2], aspect: 1.25, want: { x: 1, y: 0, width: 3, height: 2 } },
  ])('cover crop of $img at $aspect', ({ img, aspect, want }) => {
    expect(coverCrop(img[0], img[1], aspect)).toEqual(want);
  });

  it('the crop fills the frame', () => {
    expect(pictureLayout({ x: 1000, y: 0, width: 4000, height: 4000 }, 6000, 4000, 200, 200)).toEqual({
      width: 300,
      height: 200,
      left: -50,
      top: -0,
    });
  });

  const image = { w: 6000, h: 4000 };
  it.each([
    // Down widens by 6 %, about the centre.
    {
      crop: { x: 1000, y: 1000, width: 2000, height: 2000 },
      dy: 1,
      want: { x: 940, y: 940, width: 2120, height: 2120 },
    },
    // ... and up narrows by 6 %.
    {
      crop: { x: 1000, y: 0, width: 4000, height: 4000 },
      dy: -1,
      want: { x: 1120, y: 120, width: 3760, height: 3760 },
    },
    // Never under 50 source pixels.
    { crop: { x: 100, y: 100, width: 52, height: 52 }, dy: -1, want: { x: 101, y: 101, width: 50, height: 50 } },
    // Never over the image's width, nor its height: a wide crop stops at the full height.
    { crop: { x: 0, y: 500, width: 6000, height: 3000 }, dy: 1, want: { x: 0, y: 500, width: 6000, height: 3000 } },
    { crop: { x: 0, y: 0, width: 4000, height: 4000 }, dy: 1, want: { x: 0, y: 0, width: 4000, height: 4000 } },
    // Kept inside the image when the centre is near an edge.
    {
      crop: { x: 5000, y: 3000, width: 1000, height: 1000 },
      dy: 1,
      want: { x: 4940, y: 2940, width: 1060, height: 1060 },
    },
  ])('wheel $dy on $crop', ({ crop, dy, want }) => {
    expect(wheelZoomCrop(crop, image.w, image.h, dy)).toEqual(want);
  });

  it.each([
    // 4000 source px over a 400 px frame: 10 source px per screen px, opposite to the pointer.
    { dx: 20, dy: 0, want: { x: 800, y: 0 } },
    { dx: -5.04, dy: 0, want: { x: 1050, y: 0 } },
    { dx: -500, dy: 0, want: { x: 2000, y: 0 } },
    { dx: 0, dy: 30, want: { x: 1000, y: 0 } },
    { dx: 0.05, dy: 0, want: { x: 1000, y: 0 } },
  ])('pan by $dx, $dy', ({ dx, dy, want }) => {
    expect(panCrop({ x: 1000, y: 0, width: 4000, height: 4000 }, 6000, 4000, 400, dx, dy)).toEqual({
      ...want,
      width: 4000,
      height: 4000,
    });
  });

  it('effective resolution over the frame', () => {
    // 4000 px over 254 mm = 400 dpi; 3000 px over 254 mm = 300: the lower counts.
    expect(effectiveDpi({ x: 0, y: 0, width: 4000, height: 3000 }, 254, 254)).toBe(300);
    expect(effectiveDpi({ x: 0, y: 0, width: 1000, height: 1000 }, 200, 100)).toBe(127);
    expect([150, 149, 100, 99, 72, 71].map(dpiColor)).toEqual([
      '#5ec26a',
      '#7ab87f',
      '#7ab87f',
      '#e0a842',
      '#e0a842',
      '#e55b5b',
    ]);
  });
});

describe('hit tests', () => {
  const a = { id: 'a', x: 0, y: 0, widthMm: 50, heightMm: 50, zIndex: 2 };
  const b = { id: 'b', x: 40, y: 40, widthMm: 50, heightMm: 50, zIndex: 1 };
  const c = { id: 'c', x: 40, y: 40, widthMm: 10, heightMm: 10, zIndex: 1 };

  it('a drop lands on the topmost frame, edges included', () => {
    expect(frameAt([a, b], 45, 45)?.id).toBe('a');
    expect(frameAt([b, c], 45, 45)?.id).toBe('c'); // equal zIndex: the later one is on top
    expect(frameAt([a, b], 90, 90)?.id).toBe('b');
    expect(frameAt([a, b], 90.01, 90)).toBeNull();
    expect(drawingOrder([a, b, c]).map((i) => i.id)).toEqual(['b', 'c', 'a']);
  });

  it('a marquee hits frames it overlaps strictly', () => {
    expect(overlaps({ x: 50, y: 0, widthMm: 10, heightMm: 10 }, a)).toBe(false);
    expect(overlaps({ x: 49.9, y: 0, widthMm: 10, heightMm: 10 }, a)).toBe(true);
  });
});

describe('background', () => {
  it('dragging moves the focus against the pointer, less when zoomed', () => {
    expect(dragBackground(0.5, 0.5, 100, -50, 400, 200, 1)).toEqual({ x: 0.375, y: 0.625 });
    expect(dragBackground(0.5, 0.5, 100, 0, 400, 200, 2)).toEqual({ x: 0.4375, y: 0.5 });
  });

  it('grid lines contrast with the background', () => {
    expect(gridLineColor('#ffffff')).toBe('rgba(0, 0, 0, 0.15)');
    expect(gridLineColor('#808080')).toBe('rgba(0, 0, 0, 0.15)'); // 128/255 is just above half
    expect(gridLineColor('#7f7f7f')).toBe('rgba(255, 255, 255, 0.2)');
    expect(gridLineColor('#000000')).toBe('rgba(255, 255, 255, 0.2)');
  });

  it('shadow colours show at 40 % when written as #RRGGBB', () => {
    expect(shadowCssColor('#102030')).toBe('rgba(16, 32, 48, 0.4)');
    expect(shadowCssColor('red')).toBe('red');
    expect(shadowCssColor('#fff')).toBe('#fff');
  });
});

describe('crop brought to a reshaped frame', () => {
  it.each([
    { name: 'a crop of the frame’s aspect stays', crop: [0, 0, 600, 400], aspect: 1.5, want: null },
    { name: 'a pixel of rounding is no change', crop: [0, 0, 601, 400], aspect: 1.5, want: null },
    // Centre (250, 200), the area 300 * 200 kept: sqrt(60000) = 244.95 a side.
    { name: 'a square frame', crop: [100, 100, 300, 200], aspect: 1, want: [128, 78, 245, 245] },
    // sqrt(960000 * 3) = 1697 is wider than the image: the whole width, a third as high.
    { name: 'wider than the image', crop: [0, 0, 1200, 800], aspect: 3, want: [0, 200, 1200, 400] },
    // 173.2 x 346.4 about (1050, 100), pushed down into the image.
    { name: 'at the image’s edge', crop: [900, 0, 300, 200], aspect: 0.5, want: [963, 0, 173, 346] },
  ])('$name', ({ crop, aspect, want }) => {
    const [x, y, width, height] = crop;
    const got = cropForAspect({ x, y, width, height }, 1200, 800, aspect);
    expect(got && [got.x, got.y, got.width, got.height]).toEqual(want);
  });
});
