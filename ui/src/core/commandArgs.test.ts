// @vitest-environment jsdom
// The arguments the page sends with each command, written to a file that the core's own tests
// feed to its argument readers: a key the core requires and the page leaves out fails there.
// After a deliberate change of a call, refresh the file with `npx vitest run -u`, then the
// core's answers to the calls (TVQ_WRITE_ANSWERS=1 build/tvq_tests --gtest_filter=PageAnswers.*).
import { afterEach, expect, it, vi } from 'vitest';
import { imageInfo, resetStores, showImage } from '../testing/stores';
import { settle } from '../testing/fakeCore';
import { addImages } from '../actions/addImages';
import { applyCollageTemplate, deleteCollageTemplate, saveCollageTemplate } from '../actions/collage';
import { setCrop, setSelectedLogoProfile } from '../actions/jobSettings';
import { autoArrangePanels } from '../actions/multiPanel';
import { deletePreset, savePresetAs } from '../actions/presets';
import { loadImage } from '../actions/loadImage';
import { BUILT_IN_TEMPLATES } from '../collage/builtInTemplates';
import { refreshCollagePreview } from '../previews/collagePreview';
import { refreshAssemblyPreview, refreshPanelPreview } from '../previews/multiPanelPreviews';
import { refreshMagnifierSource, refreshPrintPreview } from '../previews/printPreview';
import { refreshQuality } from '../reactions/quality';
import { useJobStore } from '../stores/jobStore';
import { useViewStore } from '../stores/viewStore';
import * as core from './commands';
import type { LogoProfile, PanelArrangement, PreviewResult } from './types';

const preview: PreviewResult = {
  previewDataUrl: 'data:image/jpeg;base64,AAAA',
  outputWidthPx: 100,
  outputHeightPx: 80,
  frameDepthPx: 10,
  backMarginPx: 10,
};

const logo: LogoProfile = {
  id: 'logo-1',
  name: 'Studio',
  filePath: '/nonexistent/logos/logo-1.png',
  thumbnailDataUrl: 'data:image/png;base64,AAAA',
  position: 'bottomCenter',
  sizePercent: 20,
  opacity: 80,
  marginMm: 5,
};

const arrangement: PanelArrangement = {
  rects: [0, 1, 2].map((index) => ({ index, x: index * 2000, y: 0, width: 2000, height: 4000 })),
  groupX: 0,
  groupY: 0,
  groupWidth: 6000,
  groupHeight: 4000,
};

afterEach(() => {
  vi.useRealTimers();
});

it('are the ones the core reads', async () => {
  vi.useFakeTimers({ now: 1_767_139_200_000, toFake: ['setTimeout', 'clearTimeout', 'Date'] });
  // Collage frames get random ids; fixed ones keep the recorded calls the same from run to run.
  let frame = 0;
  vi.spyOn(globalThis.crypto, 'randomUUID').mockImplementation(
    () => `00000000-0000-4000-8000-${String(++frame).padStart(12, '0')}`,
  );
  const path = '/nonexistent/photos/a.jpg';
  const info = imageInfo({ path });
  const fake = resetStores({
    load_image: info,
    generate_thumbnail: { thumbnailDataUrl: 'data:t', sourcePreviewDataUrl: 'data:s' },
    generate_filmstrip_thumbnail: { thumbnailDataUrl: 'data:t' },
    generate_source_preview: { sourcePreviewDataUrl: 'data:s' },
    add_recent_file: [path],
    check_quality: {},
    prepare_canvas: preview,
    prepare_assembly_view: preview,
    prepare_collage_preview: preview,
    calculate_panel_arrangement: arrangement,
    save_settings: null,
    save_preset: null,
    delete_preset: null,
    list_presets: [],
    save_collage_template: null,
    delete_collage_template: null,
    sync_menu_check: null,
    set_menu_language: null,
  });
  // The actions and reactions build these calls themselves.
  await loadImage(path);
  await addImages(['/nonexistent/photos/b.jpg']);
  showImage(info, 'data:s');
  setSelectedLogoProfile(logo);
  setCrop({ x: 10.4, y: 0, width: 3000.6, height: 2000 });
  vi.advanceTimersByTime(1000);
  await refreshQuality();
  await refreshPrintPreview();
  useViewStore.getState().setMagnifierEnabled(true);
  await refreshMagnifierSource();
  await savePresetAs('Mine', 'For the gallery');
  await deletePreset('user-1');
  useJobStore.getState().changeMultiPanel({ enabled: true, arrangement: null });
  await autoArrangePanels();
  await refreshPanelPreview(1);
  await refreshAssemblyPreview();
  applyCollageTemplate(BUILT_IN_TEMPLATES[0]);
  await refreshCollagePreview();
  await saveCollageTemplate({
    id: 'user-1',
    name: 'Two',
    isBuiltIn: false,
    defaultGapMm: 5,
    items: [{ x: 0, y: 0, width: 0.5, height: 1, rotation: 5 }],
  });
  await deleteCollageTemplate('user-1');
  void core.syncMenuCheck('grid_5', true);
  void core.setMenuLanguage('en');

  // Calls whose panels and dialogs build them from the job settings.
  const s = useJobStore.getState().settings;
  const exportConfig = { format: 'jpeg', jpegQuality: 98, includeMarkers: true, tiffCompression: true } as const;
  const crop = { x: 0, y: 0, width: 6000, height: 4000 };
  const backside = { enabled: true, logoProfileId: logo.id, infoText: ['Studio'], mirrored: false };
  const sends = [
    core.exportCanvas({
      imagePath: path,
      outputPath: '/nonexistent/out/a.tif',
      config: s.config,
      exportConfig,
      markerConfig: { ...s.markerConfig, showPrintDirection: false },
      edgeLabelConfig: s.edgeLabelConfig,
      crop,
      feather: s.feather,
      backsideConfig: backside,
      logoProfile: logo,
      orientation: 'crosswise',
    }),
    core.cancelExport(),
    core.batchProcess({
      jobs: [{ inputPath: path, outputDir: '/nonexistent/out', orientation: null, config: null }],
      config: s.config,
      exportConfig,
      markerConfig: s.markerConfig,
      feather: s.feather,
      edgeLabelConfig: s.edgeLabelConfig,
      logoProfile: null,
    }),
    core.exportTriptych({
      imagePath: path,
      outputDir: '/nonexistent/out',
      config: s.config,
      triptychConfig: { panelCount: 3, gapMm: 20, offsetsMm: [0, 0, 0], mode: 'equal' },
      exportConfig: { format: 'jpeg', jpegQuality: 98, includeMarkers: true },
      markerConfig: s.markerConfig,
      edgeLabelConfig: s.edgeLabelConfig,
      crop,
      feather: s.feather,
      orientation: null,
    }),
    core.exportMultiPanel({
      imagePath: path,
      outputDir: '/nonexistent/out',
      multiPanelConfig: s.multiPanel.config,
      panelRects: arrangement.rects,
      canvasConfig: s.config,
      exportConfig,
      markerConfig: s.markerConfig,
      edgeLabelConfig: s.edgeLabelConfig,
      feather: s.feather,
      backsideConfig: null,
      logoProfile: null,
      orientation: 'lengthwise',
    }),
    core.exportCollage({
      collageConfig: { items: [], backgroundColor: '#ffffff', backgroundImagePath: null },
      canvasConfig: s.config,
      exportConfig,
      markerConfig: s.markerConfig,
      edgeLabelConfig: s.edgeLabelConfig,
      logoProfile: null,
      outputPath: '/nonexistent/out/collage.jpg',
      feather: s.feather,
      orientation: null,
    }),
    core.uploadLogo('/nonexistent/logos/new.png', 'New'),
    core.updateLogo({ ...logo, opacity: 50 }),
    core.deleteLogo(logo.id),
    core.generateSourcePreview(path),
    core.saveCalibrationProfile({
      id: '',
      name: 'Cotton',
      factorLength: 1.0125,
      factorWidth: 1,
      testWidthMm: 500,
      testLengthMm: 500,
      defaultOrientation: null,
      rollWidthMm: 1100,
      notes: '',
      createdAt: '',
    }),
    core.deleteCalibrationProfile('cal-1'),
    core.setCalibrationProfileOrientation('cal-1', 'crosswise'),
    core.exportCalibrationPattern({
      widthMm: 500,
      heightMm: 500,
      variant: 'realistic',
      lang: 'de',
      unit: 'metric',
      outputPath: '/nonexistent/out/calibration-500x500-realistic.jpg',
    }),
  ];
  await Promise.allSettled(sends);
  await settle();

  // Each command that takes arguments once per set of keys (a render of a panel sends other keys
  // than a render of the canvas), in the order the page made them.
  const calls: [string, Record<string, unknown>][] = [];
  const seen = new Set<string>();
  for (const call of fake.calls) {
    const shape = `${call.command} ${Object.keys(call.args).sort().join(',')}`;
    if (Object.keys(call.args).length === 0 || seen.has(shape)) continue;
    seen.add(shape);
    calls.push([call.command, call.args]);
  }
  expect([...new Set(calls.map(([command]) => command))].sort()).toEqual(
    [
      'add_recent_file',
      'batch_process',
      'calculate_panel_arrangement',
      'check_quality',
      'delete_calibration_profile',
      'delete_collage_template',
      'delete_logo',
      'delete_preset',
      'export_calibration_pattern',
      'export_canvas',
      'export_collage',
      'export_multi_panel',
      'export_triptych',
      'generate_filmstrip_thumbnail',
      'generate_source_preview',
      'generate_thumbnail',
      'load_image',
      'prepare_assembly_view',
      'prepare_canvas',
      'prepare_collage_preview',
      'save_calibration_profile',
      'save_collage_template',
      'save_preset',
      'save_settings',
      'set_calibration_profile_orientation',
      'set_menu_language',
      'sync_menu_check',
      'update_logo',
      'upload_logo',
    ].sort(),
  );
  await expect(`${JSON.stringify(calls, null, 2)}\n`).toMatchFileSnapshot('../../../tests/data/page_command_args.json');
});
