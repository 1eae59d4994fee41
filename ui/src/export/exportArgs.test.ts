import { describe, expect, it } from 'vitest';
import type { BacksideConfig, CanvasConfig, EdgeLabelConfig, MarkerConfig } from '../core/types';
import { calibrationProfile } from '../testing/stores';
import {
  collageExportConfig,
  exportCanvasArgs,
  exportCollageArgs,
  exportMultiPanelArgs,
  type CollageFace,
  type ExportChoices,
  type ExportJob,
} from './exportArgs';

const config: CanvasConfig = {
  widthMm: 600,
  heightMm: 400,
  frameDepthMm: 40,
  overlapMm: 5,
  backMarginMm: 10,
  wrapMethod: { type: 'mirror' },
  outputDpi: 300,
};
const markers: MarkerConfig = {
  showCutLines: true,
  showFoldLines: true,
  showStapleMarks: false,
  stapleSpacingMm: 100,
  lineColor: [0, 0, 0],
  lineWidth: 1,
};
const label: EdgeLabelConfig = {
  enabled: false,
  fields: ['fileName'],
  position: 'bottom',
  alignment: 'center',
  fontColor: { type: 'autoContrast' },
  customText: '',
  photographerName: '',
};
const backside: BacksideConfig = { enabled: true, logoProfileId: 'logo-1', infoText: ['a'], mirrored: false };
const job: ExportJob = {
  config,
  markerConfig: markers,
  edgeLabelConfig: label,
  crop: { x: 12.6, y: 0.4, width: 3000.5, height: 1999.49 },
  feather: 3,
  backsideConfig: backside,
  logoProfile: null,
};
const choices: ExportChoices = { format: 'jpeg', jpegQuality: 91, tiffCompression: true, profile: null };
const stretchy = calibrationProfile({ factorLength: 1.02 });

describe('export_canvas arguments', () => {
  it('carry exactly the keys the command reads, with whole-pixel crop and the panel choices', () => {
    const args = exportCanvasArgs('/in/a.jpg', '/out/a.jpg', job, choices, 'crosswise');
    expect(args).toEqual({
      imagePath: '/in/a.jpg',
      outputPath: '/out/a.jpg',
      config,
      exportConfig: { format: 'jpeg', jpegQuality: 91, includeMarkers: true, tiffCompression: true },
      markerConfig: { ...markers, showPrintDirection: false },
      edgeLabelConfig: label,
      crop: { x: 13, y: 0, width: 3001, height: 1999 },
      feather: 3,
      backsideConfig: backside,
      logoProfile: null,
      orientation: 'crosswise',
    });
  });

  it.each([
    ['no crop', { crop: null }, 'crop', null],
    ['backside switched off', { backsideConfig: { ...backside, enabled: false } }, 'backsideConfig', null],
  ])('%s is sent as null', (_, patch, key, value) => {
    const args = exportCanvasArgs('/a.jpg', '/b.jpg', { ...job, ...patch }, choices, 'lengthwise');
    expect(args[key as keyof typeof args]).toBe(value);
  });
});

describe('print-direction marker', () => {
  const nearlyFlat = { ...stretchy, factorLength: 1.0003 };
  it.each([
    [undefined, null, false],
    [undefined, nearlyFlat, false],
    [undefined, stretchy, true],
    [null, stretchy, true],
    [false, stretchy, false],
    [true, null, true],
  ])('set to %o under profile %o is sent as %s', (explicit, profile, sent) => {
    const job2 = { ...job, markerConfig: { ...markers, showPrintDirection: explicit as boolean | undefined } };
    const args = exportCanvasArgs('/a.jpg', '/b.jpg', job2, { ...choices, profile }, 'lengthwise');
    expect(args.markerConfig.showPrintDirection).toBe(sent);
  });
});

describe('export_multi_panel arguments', () => {
  it('carry the layout, the panel rectangles and the canvas under its own key', () => {
    const layout = { panels: [], layout: { type: 'horizontal' as const }, gapMm: 20 };
    const rects = [{ index: 0, x: 0.5, y: 0, width: 10, height: 10 }];
    const args = exportMultiPanelArgs(
      '/a.jpg',
      '/out',
      job,
      layout,
      rects,
      { ...choices, profile: stretchy },
      'lengthwise',
    );
    expect(Object.keys(args).sort()).toEqual(
      [
        'imagePath',
        'outputDir',
        'multiPanelConfig',
        'panelRects',
        'canvasConfig',
        'exportConfig',
        'markerConfig',
        'edgeLabelConfig',
        'feather',
        'backsideConfig',
        'logoProfile',
        'orientation',
      ].sort(),
    );
    expect(args).toMatchObject({
      outputDir: '/out',
      panelRects: rects,
      canvasConfig: config,
      orientation: 'lengthwise',
    });
    expect(args.markerConfig.showPrintDirection).toBe(true);
  });
});

describe('export_collage arguments', () => {
  const frame = {
    x: 1,
    y: 2,
    widthMm: 100,
    heightMm: 80,
    cropRect: null,
    rotation: 5,
    zIndex: 1,
    border: null,
    shadow: null,
    opacity: 1,
  };
  const face: CollageFace = {
    items: [
      { ...frame, id: 'f1', imageId: 'fs-2' },
      { ...frame, id: 'f2', imageId: 'fs-gone' },
      { ...frame, id: 'f3', imageId: null },
    ],
    backgroundColor: '#ffffff',
    backgroundImageId: 'fs-1',
    backgroundPosX: 0.5,
    backgroundPosY: 0.5,
    backgroundScale: 1,
  };
  const images = [
    { id: 'fs-1', path: '/p/one.jpg' },
    { id: 'fs-2', path: '/p/two.jpg' },
  ];

  it('name each frame picture by its path, null when it is not in the strip', () => {
    const collage = collageExportConfig(face, images);
    expect(collage.items.map((item) => item.imagePath)).toEqual(['/p/two.jpg', null, null]);
    expect(collage.backgroundImagePath).toBe('/p/one.jpg');
    expect(Object.keys(collage.items[0]).sort()).toEqual(
      [
        'id',
        'imagePath',
        'x',
        'y',
        'widthMm',
        'heightMm',
        'cropRect',
        'rotation',
        'zIndex',
        'border',
        'shadow',
        'opacity',
      ].sort(),
    );
    expect(collageExportConfig({ ...face, backgroundImageId: null }, images).backgroundImagePath).toBeNull();
  });

  it('carry the output file and no crop or backside', () => {
    const args = exportCollageArgs(face, images, job, choices, '/out/c.jpg', 'lengthwise');
    expect(Object.keys(args).sort()).toEqual(
      [
        'collageConfig',
        'canvasConfig',
        'exportConfig',
        'markerConfig',
        'edgeLabelConfig',
        'logoProfile',
        'outputPath',
        'feather',
        'orientation',
      ].sort(),
    );
    expect(args.outputPath).toBe('/out/c.jpg');
  });
});
