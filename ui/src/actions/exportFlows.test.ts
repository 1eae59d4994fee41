// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { BatchJob, CalibrationProfile, CanvasConfig } from '../core/types';
import { settle, type FakeCore } from '../testing/fakeCore';
import { calibrationProfile, imageInfo, resetStores, showImage } from '../testing/stores';
import { useCatalogueStore } from '../stores/catalogueStore';
import { useCollageStore } from '../stores/collageStore';
import { useExportStore } from '../stores/exportStore';
import { useFilmstripStore } from '../stores/filmstripStore';
import { useJobStore } from '../stores/jobStore';
import { usePreferencesStore } from '../stores/preferencesStore';
import { printFileSize } from '../geometry/orientation';
import { addImages } from './addImages';
import { cancelExport } from './cancelExport';
import { changeOrientationDefault } from './changeOrientationDefault';
import { exportBatch } from './exportBatch';
import { exportCanvas } from './exportCanvas';
import { exportCollage } from './exportCollage';
import { exportMultiPanel } from './exportMultiPanel';
import { cancelOrientation, commitOrientation, focusOrientationImage, overrideRollWidth } from './orientationDialog';
import { removeImages } from './removeImage';
import { selectImage } from './selectImage';

const exportState = () => useExportStore.getState();
const job = () => useJobStore.getState().settings;
const strip = () => useFilmstripStore.getState();

const RESULT = {
  main: { outputPath: '/out/a.jpg', widthPx: 7795, heightPx: 5433, fileSizeBytes: 2_500_000, format: 'JPEG' },
};
const BATCH_OK = { total: 2, succeeded: 2, failed: 0, errors: [], cancelled: false };

function core(extra: Record<string, unknown> = {}): FakeCore {
  return resetStores({
    load_image: ({ path }: Record<string, unknown>) =>
      imageInfo({ path: String(path), fileName: String(path).split('/').pop() }),
    generate_thumbnail: { thumbnailDataUrl: 't', sourcePreviewDataUrl: 's' },
    generate_filmstrip_thumbnail: { thumbnailDataUrl: 'ft' },
    generate_source_preview: { sourcePreviewDataUrl: 'sp' },
    add_recent_file: [],
    check_quality: {},
    save_settings: null,
    export_canvas: RESULT,
    cancel_export: null,
    ...extra,
  });
}

/** An active calibration profile; 1.02 along the feed makes it anisotropic. */
function activate(patch: Partial<CalibrationProfile>): CalibrationProfile {
  const profile = calibrationProfile({ factorLength: 1.02, ...patch });
  useCatalogueStore.getState().setCalibrationProfiles([profile]);
  usePreferencesStore.getState().setActiveCalibrationProfileId(profile.id);
  return profile;
}

/** A dialog answer that the test gives later. */
function heldDialog(fake: FakeCore, kind: 'openDialog' | 'saveDialog') {
  let answer: (path: string | null) => void = () => {};
  fake.platform[kind] = vi.fn(() => new Promise<string | null>((resolve) => (answer = resolve)));
  return (path: string | null) => answer(path);
}

beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => {}));
afterEach(() => vi.restoreAllMocks());

describe('single-canvas export', () => {
  it('proposes a file beside the image in the current format and sends the job as the command takes it', async () => {
    const fake = core();
    showImage(imageInfo({ path: '/photos/Strand am Meer.jpg', fileName: 'Strand am Meer.jpg' }));
    useJobStore.getState().change({ crop: { x: 12.6, y: 0.2, width: 5000.4, height: 3333.5 } });
    usePreferencesStore.getState().setExportFormat('jpeg');
    exportState().set({ jpegQuality: 87 });
    fake.dialogAnswers.push('/out/a.jpg');
    await exportCanvas();

    expect(fake.dialogCalls).toEqual([
      {
        defaultPath: '/photos/Strand am Meer_canvas_600x400_mirror.jpg',
        filters: [{ name: 'JPEG', extensions: ['jpg', 'jpeg'] }],
      },
    ]);
    expect(fake.callsOf('export_canvas')).toEqual([
      {
        imagePath: '/photos/Strand am Meer.jpg',
        outputPath: '/out/a.jpg',
        config: job().config,
        exportConfig: { format: 'jpeg', jpegQuality: 87, includeMarkers: true, tiffCompression: true },
        markerConfig: { ...job().markerConfig, showPrintDirection: false },
        edgeLabelConfig: job().edgeLabelConfig,
        crop: { x: 13, y: 0, width: 5000, height: 3334 },
        feather: job().feather,
        backsideConfig: null,
        logoProfile: null,
        orientation: 'lengthwise',
      },
    ]);
    expect(exportState()).toMatchObject({ result: RESULT, exporting: false, message: null, flowActive: false });
  });

  it('a cancelled save dialog sends nothing and keeps the last result', async () => {
    const fake = core();
    showImage();
    exportState().set({ result: RESULT as never });
    fake.dialogAnswers.push(null);
    await exportCanvas();
    expect(fake.callsOf('export_canvas')).toEqual([]);
    expect(exportState().result).toBe(RESULT);
  });

  it('does nothing without an open image', async () => {
    const fake = core();
    await exportCanvas();
    expect(fake.dialogCalls).toEqual([]);
  });

  it.each([
    [
      'a failure is shown in the panel and logged',
      'Write failed: read-only file system',
      { kind: 'failed', error: 'Write failed: read-only file system' },
      true,
    ],
    ['a cancelled export says so and logs nothing', 'Export: __export_cancelled__', { kind: 'cancelled' }, false],
    [
      'a cancelled set names the files that stay',
      '__export_cancelled__; kept the panels already written: a_teil1von3.jpg, a_teil2von3.jpg',
      { kind: 'cancelled', kept: 'a_teil1von3.jpg, a_teil2von3.jpg' },
      false,
    ],
  ])('%s', async (_, error, message, logged) => {
    const fake = core({
      export_canvas: () => {
        throw error;
      },
    });
    showImage();
    exportState().set({ result: RESULT as never });
    fake.dialogAnswers.push('/out/a.tiff');
    await exportCanvas();
    expect(exportState()).toMatchObject({ message, result: null, exporting: false });
    expect(vi.mocked(console.error).mock.calls.some((c) => c[0] === 'Export failed:')).toBe(logged);
  });

  it('while one export runs, no other export of any kind starts', async () => {
    const fake = core({ batch_process: BATCH_OK });
    const held = fake.hold('export_canvas');
    await addImages(['/p/a.jpg', '/p/b.jpg']);
    fake.dialogAnswers.push('/out/a.tiff');
    const running = exportCanvas();
    await settle();
    expect(exportState().exporting).toBe(true);
    fake.dialogAnswers.push('/out/again.tiff', '/out');
    await exportCanvas();
    await exportBatch();
    expect(fake.dialogCalls).toHaveLength(1);
    expect(fake.callsOf('batch_process')).toEqual([]);
    held[0].resolve(RESULT);
    await running;
    expect(exportState().exporting).toBe(false);
  });

  it('the progress of a previous export is not shown when the next one starts', async () => {
    const fake = core();
    const held = fake.hold('export_canvas');
    showImage();
    exportState().set({ exportProgress: { step: 5, totalSteps: 5, label: 'Abgeschlossen' } });
    fake.dialogAnswers.push('/out/a.tiff');
    const running = exportCanvas();
    await settle();
    expect(exportState().exportProgress).toBeNull();
    held[0].resolve(RESULT);
    await running;
  });
});

describe('orientation on the roll', () => {
  it.each([
    ['no profile', null],
    ['an isotropic profile', { factorLength: 1.0003, factorWidth: 1 }],
  ])('%s exports lengthwise without asking', async (_, patch) => {
    const fake = core();
    showImage();
    if (patch) activate(patch);
    fake.dialogAnswers.push('/out/a.tiff');
    await exportCanvas();
    expect(exportState().orientationRequest).toBeNull();
    expect(fake.callsOf('export_canvas')[0].orientation).toBe('lengthwise');
  });

  it('a stored default is used without asking, unless only the other way fits the roll', async () => {
    const fake = core();
    showImage();
    // 600 × 400 face, 25 mm edges and 25 mm margin: a 700 × 500 mm print file.
    activate({ defaultOrientation: 'lengthwise', rollWidthMm: 600 });
    fake.dialogAnswers.push('/out/a.tiff');
    await exportCanvas();
    expect(fake.callsOf('export_canvas')[0].orientation).toBe('crosswise');
    expect(fake.callsOf('export_canvas')[0].markerConfig).toMatchObject({ showPrintDirection: true });
  });

  it('asks with the print size; the committed choice is exported and remembered when asked to', async () => {
    const fake = core({ set_calibration_profile_orientation: null, list_calibration_profiles: [] });
    showImage();
    activate({ rollWidthMm: 1000 });
    fake.dialogAnswers.push('/out/a.tiff');
    const running = exportCanvas();
    await settle();
    expect(exportState().orientationRequest).toMatchObject({ printWidthMm: 700, printHeightMm: 500, batch: null });
    await commitOrientation(['crosswise'], true);
    await running;
    expect(fake.callsOf('set_calibration_profile_orientation')).toEqual([{ id: 'p1', orientation: 'crosswise' }]);
    expect(fake.callsOf('list_calibration_profiles')).toHaveLength(1);
    expect(fake.callsOf('export_canvas')[0].orientation).toBe('crosswise');
    expect(exportState().orientationRequest).toBeNull();
  });

  it('a failure to remember the default is logged and the export still runs', async () => {
    const fake = core({
      set_calibration_profile_orientation: () => {
        throw 'disk full';
      },
    });
    showImage();
    activate({});
    fake.dialogAnswers.push('/out/a.tiff');
    const running = exportCanvas();
    await settle();
    await commitOrientation(['lengthwise'], true);
    await running;
    expect(console.error).toHaveBeenCalledWith('Failed to persist orientation default', 'disk full');
    expect(fake.callsOf('export_canvas')).toHaveLength(1);
  });

  it('cancelling the question sends nothing', async () => {
    const fake = core();
    showImage();
    activate({});
    fake.dialogAnswers.push('/out/a.tiff');
    const running = exportCanvas();
    await settle();
    cancelOrientation();
    await running;
    expect(fake.callsOf('export_canvas')).toEqual([]);
    expect(exportState()).toMatchObject({ orientationRequest: null, exporting: false, flowActive: false });
  });

  it('a new roll width recomputes the recommendation of a single image', async () => {
    const fake = core();
    showImage();
    activate({ rollWidthMm: 1000 });
    fake.dialogAnswers.push('/out/a.tiff');
    const running = exportCanvas();
    await settle();
    expect(exportState().orientationRequest?.recommendation.reason).toBe('smallerFeed');
    overrideRollWidth(600);
    expect(exportState().rollWidthOverride).toBe(600);
    expect(exportState().orientationRequest?.recommendation).toMatchObject({
      recommended: 'crosswise',
      reason: 'onlyOneFits',
    });
    // Cleared, the profile's own width counts again.
    overrideRollWidth(null);
    expect(exportState().orientationRequest?.recommendation.reason).toBe('smallerFeed');
    cancelOrientation();
    await running;
  });

  it('the pill asks with the remember box on and reloads the profiles after a choice', async () => {
    const fake = core({ set_calibration_profile_orientation: null, list_calibration_profiles: [] });
    activate({ defaultOrientation: 'lengthwise' });
    const running = changeOrientationDefault();
    await settle();
    expect(exportState().orientationRequest?.persistDefault).toBe(true);
    await commitOrientation(['crosswise'], true);
    await running;
    expect(fake.callsOf('set_calibration_profile_orientation')).toEqual([{ id: 'p1', orientation: 'crosswise' }]);
    expect(fake.callsOf('list_calibration_profiles')).toHaveLength(2);
    expect(fake.callsOf('export_canvas')).toEqual([]);
  });
});

describe('batch export', () => {
  async function threeImages(fake: FakeCore) {
    await addImages(['/one/a.jpg', '/two/b.jpg', '/three/c.jpg']);
    fake.calls.length = 0;
    return strip().images;
  }

  it('exports the selection in strip order into the chosen folder, each with its own canvas', async () => {
    const fake = core({ batch_process: BATCH_OK });
    const [a, , c] = await threeImages(fake);
    strip().toggleSelection(c.id);
    strip().toggleSelection(a.id);
    fake.dialogAnswers.push('/out');
    await exportBatch();
    expect(fake.dialogCalls.at(-1)).toEqual({
      directory: true,
      multiple: false,
      title: 'Zielordner',
      defaultPath: '/one',
    });
    const [call] = fake.callsOf('batch_process');
    expect((call.jobs as BatchJob[]).map((j) => [j.inputPath, j.outputDir, j.orientation])).toEqual([
      ['/one/a.jpg', '/out', 'lengthwise'],
      ['/three/c.jpg', '/out', 'lengthwise'],
    ]);
    expect((call.jobs as BatchJob[]).every((j) => j.config !== null)).toBe(true);
    expect(call.exportConfig).toMatchObject({ format: 'tiff', jpegQuality: 98 });
    expect(exportState().message).toEqual({ kind: 'batch', succeeded: 2, total: 2, failed: 0, errors: [] });
  });

  it('an image removed while the folder dialog is open is not sent', async () => {
    const fake = core({ batch_process: BATCH_OK });
    const [a, b] = await threeImages(fake);
    const answer = heldDialog(fake, 'openDialog');
    const running = exportBatch();
    await settle();
    removeImages([b.id]);
    answer('/out');
    await running;
    const jobs = fake.callsOf('batch_process')[0].jobs as BatchJob[];
    expect(jobs.map((j) => j.inputPath)).toEqual([a.path, '/three/c.jpg']);
  });

  it('an image without its information yet takes the current canvas', async () => {
    const fake = core({ batch_process: BATCH_OK });
    const images = await threeImages(fake);
    strip().updateImage(images[1].id, () => ({ info: null }));
    fake.dialogAnswers.push('/out');
    await exportBatch();
    const jobs = fake.callsOf('batch_process')[0].jobs as BatchJob[];
    expect(jobs.map((j) => j.config === null)).toEqual([false, true, false]);
  });

  it('an image still loading is judged on the roll by the canvas it is exported on', async () => {
    const fake = core({ batch_process: BATCH_OK });
    const images = await threeImages(fake);
    // Its own settings hold another canvas, but without information it takes the current one.
    strip().updateImage(images[1].id, (image) => ({
      info: null,
      settings: { ...image.settings, config: { ...image.settings.config, widthMm: 1400, heightMm: 300 } },
    }));
    activate({ rollWidthMm: 1500 });
    fake.dialogAnswers.push('/out');
    const running = exportBatch();
    await settle(30);
    expect(exportState().orientationRequest?.batchImages[1]).toEqual(printFileSize(job().config));
    cancelOrientation();
    await running;
    expect(fake.callsOf('batch_process')).toEqual([]);
  });

  it('images never selected print, and are planned on the roll, with the canvas they would show', async () => {
    const sizes: Record<string, [number, number]> = {
      '/a.jpg': [6000, 4000],
      '/b.jpg': [3000, 4500],
      '/c.jpg': [6000, 4000],
    };
    const fake = core({
      batch_process: BATCH_OK,
      load_image: ({ path }: Record<string, unknown>) => {
        const [width, height] = sizes[String(path)];
        return imageInfo({ path: String(path), fileName: String(path).slice(1), width, height });
      },
    });
    await addImages(Object.keys(sizes));

    activate({ rollWidthMm: 3000 });
    fake.dialogAnswers.push('/out');
    const running = exportBatch();
    await settle(30);
    const planned = exportState().orientationRequest!.batchImages;
    await commitOrientation(['lengthwise', 'lengthwise', 'lengthwise'], false);
    await running;
    const jobs = fake.callsOf('batch_process')[0].jobs as BatchJob[];

    // What each image shows once selected.
    const shown = strip().images.map((image) => {
      selectImage(image.id);
      return [job().config.widthMm, job().config.heightMm];
    });
    expect(shown[1][0]).toBeLessThan(shown[1][1]);
    expect(shown[2]).toEqual(shown[0]);
    expect(jobs.map((j) => [j.config?.widthMm, j.config?.heightMm])).toEqual(shown);
    expect(planned).toEqual(jobs.map((j) => printFileSize(j.config!)));
  });

  it('asks for every image with the nested plan and sends the committed orientations', async () => {
    const fake = core({ batch_process: BATCH_OK });
    await threeImages(fake);
    activate({ rollWidthMm: 1500 });
    fake.dialogAnswers.push('/out');
    const running = exportBatch();
    await settle(30);
    const request = exportState().orientationRequest!;
    expect(request.batch).toEqual({ index: 1, total: 3, fileName: 'a.jpg', thumbnailUrl: 'ft' });
    expect(request.batchFileNames).toEqual(['a.jpg', 'b.jpg', 'c.jpg']);
    focusOrientationImage(2);
    expect(exportState().orientationRequest?.batch).toEqual({
      index: 3,
      total: 3,
      fileName: 'c.jpg',
      thumbnailUrl: 'ft',
    });
    await commitOrientation(['crosswise', 'lengthwise', 'crosswise'], false);
    await running;
    const jobs = fake.callsOf('batch_process')[0].jobs as BatchJob[];
    expect(jobs.map((j) => j.orientation)).toEqual(['crosswise', 'lengthwise', 'crosswise']);
  });

  it.each([
    [
      'a partly failed batch lists its failures',
      { ...BATCH_OK, succeeded: 1, failed: 1, errors: [{ fileName: 'b.jpg', error: 'Read failed' }] },
      { kind: 'batch', failed: 1 },
    ],
    ['a cancelled batch says so', { ...BATCH_OK, succeeded: 1, cancelled: true }, { kind: 'cancelled' }],
  ])('%s', async (_, result, message) => {
    const fake = core({ batch_process: result });
    await threeImages(fake);
    fake.dialogAnswers.push('/out');
    await exportBatch();
    expect(exportState().message).toMatchObject(message);
  });

  it('a failed batch call is shown in the panel', async () => {
    const fake = core({
      batch_process: () => {
        throw 'Output folder is empty';
      },
    });
    await threeImages(fake);
    fake.dialogAnswers.push('/out');
    await exportBatch();
    expect(exportState().message).toEqual({ kind: 'failed', error: 'Output folder is empty' });
    expect(strip().isExportingAll).toBe(false);
  });

  it('a cancelled folder dialog sends nothing', async () => {
    const fake = core({ batch_process: BATCH_OK });
    await threeImages(fake);
    fake.dialogAnswers.push(null);
    await exportBatch();
    expect(fake.callsOf('batch_process')).toEqual([]);
    expect(exportState().message).toBeNull();
  });
});

describe('cancel', () => {
  it('asks the core once while an export runs, and not at all otherwise', async () => {
    const fake = core({
      cancel_export: () => {
        throw 'gone';
      },
    });
    cancelExport();
    expect(fake.callsOf('cancel_export')).toEqual([]);
    const held = fake.hold('export_canvas');
    showImage();
    fake.dialogAnswers.push('/out/a.tiff');
    const running = exportCanvas();
    await settle();
    cancelExport();
    cancelExport();
    await settle();
    expect(fake.callsOf('cancel_export')).toHaveLength(1);
    expect(exportState().cancelling).toBe(true);
    expect(console.error).toHaveBeenCalledWith('cancel_export failed:', 'gone');
    held[0].reject('__export_cancelled__');
    await running;
    expect(exportState()).toMatchObject({ cancelling: false, message: { kind: 'cancelled' } });
  });
});

describe('multi-panel and collage exports', () => {
  const rects = [
    { index: 0, x: 0, y: 0, width: 3000, height: 4000 },
    { index: 1, x: 3000, y: 0, width: 3000, height: 4000 },
  ];

  it('the panels go into the chosen folder with the arrangement as it stands', async () => {
    const fake = core({ export_multi_panel: [] });
    showImage();
    useJobStore.getState().changeMultiPanel({
      enabled: true,
      config: { ...job().multiPanel.config, panels: job().multiPanel.config.panels.slice(0, 2) },
      arrangement: { rects, groupX: 0, groupY: 0, groupWidth: 6000, groupHeight: 4000 },
    });
    fake.dialogAnswers.push('/panels');
    await exportMultiPanel();
    expect(fake.dialogCalls).toEqual([
      { directory: true, multiple: false, title: 'Zielordner', defaultPath: '/photos' },
    ]);
    const [call] = fake.callsOf('export_multi_panel');
    expect(call).toMatchObject({
      imagePath: '/photos/a.jpg',
      outputDir: '/panels',
      panelRects: rects,
      orientation: 'lengthwise',
    });
    expect(call.canvasConfig).toEqual(job().config);
    expect(call.multiPanelConfig).toEqual(job().multiPanel.config);
    expect(exportState().multiPanelExporting).toBe(false);
  });

  it('exports nothing while the rectangles belong to another set of panels', async () => {
    const fake = core({ export_multi_panel: [] });
    showImage();
    // Three panels, but the arrangement still holds the rectangles of two.
    useJobStore.getState().changeMultiPanel({
      enabled: true,
      arrangement: { rects, groupX: 0, groupY: 0, groupWidth: 6000, groupHeight: 4000 },
    });
    fake.dialogAnswers.push('/panels');
    await exportMultiPanel();
    expect(fake.dialogCalls).toEqual([]);
    expect(fake.callsOf('export_multi_panel')).toEqual([]);
  });

  it('a collage names its pictures by path and proposes a file beside the first framed picture', async () => {
    const fake = core({
      export_collage: { outputPath: '/c/collage.tiff', widthPx: 100, heightPx: 80, fileSizeBytes: 10, format: 'tiff' },
    });
    await addImages(['/strip/a.jpg', '/frames/b.jpg']);
    const [, b] = strip().images;
    useCollageStore.setState({
      items: [
        {
          id: 'f1',
          imageId: b.id,
          x: 0,
          y: 0,
          widthMm: 100,
          heightMm: 80,
          cropRect: null,
          rotation: 0,
          zIndex: 0,
          border: null,
          shadow: null,
          opacity: 1,
        },
      ],
    });
    fake.dialogAnswers.push('/c/collage.tiff');
    await exportCollage();
    const config: CanvasConfig = job().config;
    expect(fake.dialogCalls.at(-1)).toMatchObject({
      defaultPath: `/frames/collage_${config.widthMm}x${config.heightMm}.tiff`,
    });
    const [call] = fake.callsOf('export_collage');
    expect(call.collageConfig).toMatchObject({
      items: [{ id: 'f1', imagePath: '/frames/b.jpg' }],
      backgroundImagePath: null,
    });
    expect(call.outputPath).toBe('/c/collage.tiff');
    expect(exportState().collageResult).toMatchObject({ format: 'tiff' });
  });

  it('a collage prints its background where the user placed and zoomed it', async () => {
    const fake = core({
      export_collage: { outputPath: '/c/collage.jpg', widthPx: 100, heightPx: 80, fileSizeBytes: 10, format: 'jpeg' },
    });
    await addImages(['/strip/a.jpg']);
    const [a] = strip().images;
    const collage = useCollageStore.getState();
    collage.reset();
    collage.addItem({ imageId: a.id });
    collage.setBackgroundImage(a.id);
    collage.setBackgroundPos(0.1, 0.9);
    collage.setBackgroundScale(2.5);
    fake.dialogAnswers.push('/c/collage.jpg');
    await exportCollage();
    const [call] = fake.callsOf('export_collage');
    expect(call.collageConfig).toMatchObject({
      backgroundImagePath: '/strip/a.jpg',
      backgroundPosX: 0.1,
      backgroundPosY: 0.9,
      backgroundScale: 2.5,
    });
  });

  it('a collage export failing with the cancel marker is logged like any failure', async () => {
    const fake = core({
      export_collage: () => {
        throw '__export_cancelled__';
      },
    });
    useCollageStore.setState({ items: [{ id: 'f1', imageId: null } as never] });
    fake.dialogAnswers.push('/c/collage.tiff');
    await exportCollage();
    expect(console.error).toHaveBeenCalledWith('Collage export failed:', '__export_cancelled__');
    expect(exportState().message).toEqual({ kind: 'failed', error: '__export_cancelled__' });
  });
});
