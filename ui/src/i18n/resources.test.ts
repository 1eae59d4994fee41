import i18next from 'i18next';
import { describe, expect, it } from 'vitest';
import { de } from './de';
import { en } from './en';
import { resources } from './setup';

// The key sets of every group, in the order the interface text table gives them.
const GROUPS: Record<string, string> = {
  app: 'name ready',
  toolbar: 'open export single collage triptych recentFiles toggleSidebar show hide',
  sidebar: 'imageInfo presets canvasSize quality wrap markers edgeLabels export',
  imageInfo: 'format resolution dpi colorSpace bitDepth fileSize',
  presets:
    'label custom builtIn userPresets saveAs cancel delete name description save namePlaceholder descPlaceholder',
  size: 'preset width height landscape portrait frameDepth overlap backMargin dimensions imageWithOverlap printed totalSize',
  quality:
    'dpiOptimal dpiAcceptable dpiWarning dpiPoor effectiveDpi targetResolution scaleFactor maxSizeAt150 noImage imageCount imageCount_other frame',
  wrap: 'method mirror solidColor stretch average color feather showPreview refreshPreview generating backToSource imageWrapDesc',
  markers:
    'cutLines foldLines stapleMarks stapleSpacing lineColor lineWidth hangingPoints printDirection printDirectionHint printDirectionDisabledHint',
  edgeLabels:
    'enable fields fileName date format dpiInfo photographer customText customTextPlaceholder photographerPlaceholder position alignment top bottom left right center fontColor autoContrast manual',
  export:
    'format quality includeMarkers export exportButton exporting cancel cancelling success backsideIncluded backside tiffCompressionLabel tiffCompressionHint',
  batch:
    'title files addFiles clear noFiles addFilesButton outputDir selectDir process process_one processing success withFailures',
  status: 'loadingMeta generatingPreview',
  canvas:
    'dropHint openFile sourceView printPreview assemblyView highlightVisible magnifier magnifierHint dropHere creatingAssembly creatingPreview updating formats previewAlt panelOf previousPanel nextPanel',
  settings: 'title appearance dark light system unit language fontSize small medium large close',
  calibration:
    'title intro noCompensation noCompensationHint newProfile manage delete edit save close cancel back next saveProfile continueLater resume discard resumeBanner confirmDiscardProgress editTitle factorLength factorWidth step3LaterHint confirmDelete activeHint anisotropicHint step1Title step2Title step2Body exportButton exporting step3Title step3Item1 step3Item2 step3Item3 step3Item4 step4Title step4Body measuredLength measuredWidth editTargetSize computedFactors notes notesPlaceholder profileName profileNamePlaceholder testSize size30x30cm size50x50cm size80x80cm size80x40cm size12x12in size20x20in size30x30in size30x15in variant variant_realistic variant_sparse variantHint_realistic variantHint_sparse orientationDefault_lengthwise orientationDefault_crosswise orientationDefault_unset orientationDefaultLabel orientationDefaultClear orientationDefaultClearConfirm defaultOrientationLabel defaultOrientationAsk defaultOrientationLengthwise defaultOrientationCrosswise defaultOrientationHint rollWidthLabel rollWidthLabelImperial rollWidthPlaceholder rollWidthPlaceholderImperial rollWidthHelp rollWidthInvalid rollWidthInvalidImperial rollWidthOverflowHint rollWidthOverflowHintBatch rollWidthOverflowHintBatch_one measuredOutOfRange',
  printOrientation:
    'title subtitle option1Title option1Heading option1RotationLabel option1Direction option1Hint option2Title option2Heading option2RotationLabel option2Direction option2Hint selectVariant rememberForProfile printedSize exceedsRollWidth exceedsRollWidthBoth appliedFactors recommendedBadge recommendReason_smallerFeed recommendReason_onlyOneFits recommendReason_neitherFits recommendReason_noConstraint feedLengthEstimate rollWidthOverrideLabel rollWidthOverrideEdit rollWidthOverrideHint rollWidthOverridePlaceholder rollWidthOverrideClear batchNestingBadge batchNestingTooltip rollPlanTitle rollPlanDimensions rollPlanAria rollPlanHintClickable rollPlanHintStatic cancel startExport recommendReason_batchNested recommendReason_batchUserDefault close pillLabel skipped noProfile batchCounter batchApplyAll batchApplyOne batchBack batchHint applyCurrentToAll applyCurrentToAllTooltip',
  backside:
    'title logoPosition bottomCenter topCenter topLeft topRight bottomLeft bottomRight center addLogo removeLogo scale backsideExport description sizeHint noLogo',
  multipanel:
    'title layout horizontal vertical grid panels panelCount gap addPanel removePanel noPanelSelected assembly newArrangement distribute equalWidth equalHeight equalBoth customSize exportAllPanels templates columns align match toggleOrientation rotate wallView parts parts_one gapDistance panelsLayout panelsLayout_one',
  triptych:
    'description panelCount gap preview partsWithGap partsWithGap_one offsetLabel offsetTooltip part exportFormat quality exporting exportButton exportButton_one partsExported partsExported_one targetFolder',
  collage:
    'title padding templates userTemplates saveAsTemplate background backgroundColor backgroundImage setBackground removeBackground adjustBackground frameSettings border borderWidth borderColor shadow rotation opacity resetTransform deleteFrame alignLeft alignCenter alignRight alignTop alignMiddle alignBottom distributeH distributeV printPreviewAlt noPreview editor alignMatch size duplicate clearFrame noBackground rotate90 bringToFront sendToBack applyTemplate updateTemplate exportCollage addFrame bringForward sendBackward blur offsetX offsetY',
  filmstrip: 'addImages selected image images remove delete setAsBackground applyToAll applyToAllTooltip',
  confirm: 'confirm cancel ok yes no deletePreset deletePresetMsg updatePreset updatePresetMsg noChanges',
  menu: 'about settings hideApp hideOthers showAll quit file openImages removeImage clearAll export closeWindow edit undo redo view sourceImage printPreview assemblyView showGrid gridSize snapToGrid snapToEdges toggleSidebar window minimize maximize fullscreen help userGuide faq website',
  common:
    'done delete mm inch loading error save update reset custom standardSizes imageWrap reduction enlargement outputAt300 loadImageFirst insertImages imageLine fontColorNote panelDiagram errorOccurred tryAgain unsupportedFormat unsupportedFormatMessage',
  // The page's own: what the status bar names when something fails.
  errors:
    'quality printPreview magnifier panelPreview assemblyPreview collagePreview arrangement thumbnail stripImage settingsLoad settingsSave presets presetSave presetDelete recentFiles calibrationProfiles collageTemplates collageTemplateSave collageTemplateDelete batch logos logoUpload logoUpdate logoDelete dismiss',
  // The page's own: the export panel's line for an export that gave no file.
  exportMessage: 'failed cancelled cancelledKept',
  update: 'available download later',
};

// The only keys with placeholders, and which ones each holds.
const PLACEHOLDERS: Record<string, string> = {
  'toolbar.toggleSidebar': 'action',
  'exportMessage.failed': 'error',
  'exportMessage.cancelledKept': 'files',
  'quality.imageCount': 'count',
  'quality.imageCount_other': 'count',
  'quality.frame': 'index',
  'batch.process': 'count',
  'batch.process_one': 'count',
  'batch.success': 'succeeded total',
  'batch.withFailures': 'failed',
  'calibration.resumeBanner': 'step',
  'calibration.confirmDelete': 'name',
  'calibration.activeHint': 'length width',
  'calibration.step2Body': 'l unit w',
  'calibration.step3Item1': 'l unit w',
  'calibration.step4Body': 'l unit w',
  'calibration.measuredLength': 'soll unit',
  'calibration.measuredWidth': 'soll unit',
  'calibration.editTargetSize': 'l unit w',
  'calibration.rollWidthOverflowHint': 'h roll unit w',
  'calibration.rollWidthOverflowHintBatch': 'count roll unit',
  'calibration.rollWidthOverflowHintBatch_one': 'count roll unit',
  'calibration.measuredOutOfRange': 'max min unit',
  'printOrientation.subtitle': 'length profile width',
  'printOrientation.printedSize': 'l unit w',
  'printOrientation.appliedFactors': 'h v',
  'printOrientation.feedLengthEstimate': 'feed unit utilization',
  'printOrientation.rollPlanDimensions': 'length unit width',
  'printOrientation.pillLabel': 'orientation',
  'printOrientation.batchCounter': 'current total',
  'multipanel.parts': 'count',
  'multipanel.parts_one': 'count',
  'multipanel.gapDistance': 'gap',
  'multipanel.panelsLayout': 'count layout',
  'multipanel.panelsLayout_one': 'count layout',
  'triptych.partsWithGap': 'count gap',
  'triptych.partsWithGap_one': 'count gap',
  'triptych.part': 'index',
  'triptych.exportButton': 'count',
  'triptych.exportButton_one': 'count',
  'triptych.partsExported': 'count',
  'triptych.partsExported_one': 'count',
  'common.unsupportedFormatMessage': 'files',
  'update.available': 'version',
  'canvas.panelOf': 'n count',
};

// Texts that carry behaviour and are therefore fixed word for word: key → [German, English].
const QUOTED: [string, string, string | null][] = [
  ['app.ready', 'Bereit', 'Ready'],
  ['toolbar.open', 'Öffnen', 'Open'],
  ['toolbar.recentFiles', 'Zuletzt geöffnet', 'Recent files'],
  ['status.loadingMeta', 'Lade Metadaten...', 'Loading metadata...'],
  ['status.generatingPreview', 'Erstelle Vorschau...', 'Generating preview...'],
  ['update.available', 'Version {{version}} ist verfügbar', 'Version {{version}} is available'],
  ['update.download', 'Herunterladen', 'Download'],
  ['quality.imageCount', '{{count}} Bild', '{{count}} image'],
  ['quality.imageCount_other', '{{count}} Bilder', '{{count}} images'],
  ['sidebar.imageInfo', 'Bildinformation', 'Image Info'],
  ['sidebar.presets', 'Voreinstellungen', 'Presets'],
  ['presets.custom', '— Eigene Einstellungen —', '— Custom Settings —'],
  ['presets.builtIn', 'Mitgeliefert', 'Built-in'],
  ['presets.userPresets', 'Eigene', 'User'],
  ['presets.save', 'Voreinstellung speichern', 'Save Preset'],
  ['confirm.deletePreset', 'Voreinstellung löschen?', 'Delete preset?'],
  ['confirm.noChanges', 'Keine Änderungen', 'No changes'],
  ['imageInfo.colorSpace', 'Farbraum', 'Color Space'],
  ['imageInfo.bitDepth', 'Tiefe', 'Bit Depth'],
  ['imageInfo.fileSize', 'Dateigröße', 'File Size'],
  ['common.custom', 'Benutzerdefiniert', null],
  ['common.standardSizes', 'Standardgrössen', null],
  ['common.unsupportedFormat', 'Nicht unterstütztes Bildformat', 'Unsupported image format'],
  [
    'common.unsupportedFormatMessage',
    'Folgende Dateien haben ein nicht unterstütztes Format und wurden nicht hinzugefügt:\n\n{{files}}\n\nUnterstützte Formate: JPEG, PNG, TIFF, WebP, HEIC',
    'The following files have an unsupported format and were not added:\n\n{{files}}\n\nSupported formats: JPEG, PNG, TIFF, WebP, HEIC',
  ],
  ['canvas.dropHint', 'Bild hierher ziehen oder', 'Drop image here or'],
  ['canvas.openFile', 'Datei öffnen', 'Open file'],
  ['canvas.sourceView', 'Quellbild', 'Source Image'],
  ['canvas.printPreview', 'Druckvorschau', 'Print Preview'],
  ['canvas.assemblyView', 'Montage', 'Assembly'],
  ['canvas.formats', 'JPEG, PNG, TIFF, WebP oder HEIC', 'JPEG, PNG, TIFF, WebP or HEIC'],
  ['canvas.panelOf', 'Panel {{n}} / {{count}}', 'Panel {{n}} / {{count}}'],
  ['quality.dpiPoor', 'Sehr schlecht', null],
  ['common.errorOccurred', 'Ein Fehler ist aufgetreten', null],
  ['common.tryAgain', 'Erneut versuchen', null],
  ['canvas.creatingPreview', 'Druckvorschau wird erstellt...', 'Creating print preview...'],
  [
    'canvas.magnifierHint',
    'Über die Vorschau fahren zum Vergrössern · Mausrad = Zoom',
    'Hover the preview to magnify · scroll wheel to zoom',
  ],
  ['settings.title', 'Einstellungen', 'Settings'],
  ['settings.unit', 'Masseinheit', 'Unit'],
  ['settings.close', 'Schliessen', 'Close'],
  ['calibration.title', 'Materialkalibrierung', 'Material Calibration'],
  ['calibration.manage', 'Verwalten…', 'Manage…'],
  [
    'calibration.activeHint',
    'Kalibrierung aktiv: Länge {{length}} % · Breite {{width}} % (Datei wird entsprechend grösser exportiert)',
    'Calibration active: length {{length}} % · width {{width}} % (file is exported correspondingly larger)',
  ],
  ['calibration.rollWidthInvalid', 'Wert zwischen 200 und 2500 mm erwartet.', null],
  ['multipanel.title', 'Mehrteilig', 'Multi-Panel'],
  ['multipanel.panelsLayout', '{{count}} Panels, {{layout}}', null],
  ['collage.editor', 'Collage-Editor', 'Collage Editor'],
  ['collage.addFrame', 'Rahmen hinzufügen', 'Add frame'],
  ['collage.noPreview', 'Keine Vorschau verfügbar', 'No preview available'],
  ['printOrientation.title', 'Druck-Ausrichtung wählen', null],
  [
    'printOrientation.subtitle',
    'Profil: {{profile}}  ·  Länge {{length}} % · Breite {{width}} %',
    'Profile: {{profile}}  ·  length {{length}} % · width {{width}} %',
  ],
  [
    'printOrientation.appliedFactors',
    'Faktoren: horizontal {{h}} % · vertikal {{v}} %',
    'Factors: horizontal {{h}} % · vertical {{v}} %',
  ],
  ['printOrientation.recommendReason_noConstraint', 'Geringerer Rollenverbrauch (keine Rollenbreite hinterlegt)', null],
  ['export.tiffCompressionLabel', 'TIFF-Kompression (LZW)', null],
  ['filmstrip.setAsBackground', 'Als Hintergrund setzen', 'Set as background'],
  ['menu.quit', 'Tolvance beenden', 'Quit Tolvance'],
  ['menu.about', 'Über Tolvance', 'About Tolvance'],
  ['menu.gridSize', 'Rastergrösse', 'Grid Size'],
];

type Tree = Record<string, Record<string, string>>;

function flatten(resource: Tree): Record<string, string> {
  const out: Record<string, string> = {};
  for (const [group, keys] of Object.entries(resource)) {
    for (const [key, text] of Object.entries(keys)) out[`${group}.${key}`] = text;
  }
  return out;
}

const placeholdersOf = (text: string) =>
  [...new Set([...text.matchAll(/\{\{(\w+)\}\}/g)].map((m) => m[1]))].sort().join(' ');

describe('interface texts', () => {
  it.each([
    ['de', de],
    ['en', en],
  ])('%s holds exactly the groups and keys above', (_lang, resource) => {
    const tree = resource as Tree;
    expect(Object.keys(tree)).toEqual(Object.keys(GROUPS));
    for (const [group, keys] of Object.entries(GROUPS)) {
      expect(Object.keys(tree[group]), group).toEqual(keys.split(' '));
    }
    expect(Object.keys(flatten(tree))).toHaveLength(Object.values(GROUPS).join(' ').split(' ').length);
    // The interface text table's 26 groups and 467 keys, the measured-range message of the
    // calibration wizard, the texts the table left fixed in German (formats line, panel counter,
    // worst quality rating, error panel) with the canvas area's own, the singular of every text
    // that shows a count, and the page's own texts.
    const tableKeys = Object.entries(GROUPS).filter(([group]) => group !== 'errors' && group !== 'exportMessage');
    expect(tableKeys).toHaveLength(26);
    expect(tableKeys.flatMap(([, keys]) => keys.split(' '))).toHaveLength(483);
  });

  it.each([
    ['de', de],
    ['en', en],
  ])('%s has no empty text and placeholders only where listed', (_lang, resource) => {
    for (const [key, text] of Object.entries(flatten(resource as Tree))) {
      expect(text.trim(), key).not.toBe('');
      // A signed value brings its own sign: a literal one before it would read "+-0.99 %".
      expect(text, key).not.toMatch(/[+\-±]\{\{/);
      expect(placeholdersOf(text), key).toBe(PLACEHOLDERS[key] ? PLACEHOLDERS[key].split(' ').sort().join(' ') : '');
    }
  });

  it.each(QUOTED)('%s reads as the fixed text', (key, german, english) => {
    expect(flatten(de as Tree)[key]).toBe(german);
    if (english !== null) expect(flatten(en as unknown as Tree)[key]).toBe(english);
  });

  it('picks the singular only for a count of one and inserts values unescaped', async () => {
    const t = i18next.createInstance();
    await t.init({ resources, lng: 'de', fallbackLng: 'en', interpolation: { escapeValue: false } });
    expect(t.t('quality.imageCount', { count: 1 })).toBe('1 Bild');
    expect(t.t('quality.imageCount', { count: 0 })).toBe('0 Bilder');
    expect(t.t('quality.imageCount', { count: 2 })).toBe('2 Bilder');
    expect(t.t('update.available', { version: '<b>2</b>' })).toBe('Version <b>2</b> ist verfügbar');
    await t.changeLanguage('en');
    expect(t.t('quality.imageCount', { count: 1 })).toBe('1 image');
    expect(t.t('quality.imageCount', { count: 2 })).toBe('2 images');
  });

  // Every text that shows a count reads in the singular for one, and as the fixed text otherwise.
  it.each([
    ['de', 'batch.process', {}, 'Batch-Export (1 Datei)', 'Batch-Export (3 Dateien)'],
    ['en', 'batch.process', {}, 'Batch export (1 file)', 'Batch export (3 files)'],
    [
      'de',
      'calibration.rollWidthOverflowHintBatch',
      { roll: '110.0', unit: 'cm' },
      'Achtung: 1 Bild ist breiter als die Rollenbreite (110.0 cm).',
      'Achtung: 3 Bilder sind breiter als die Rollenbreite (110.0 cm).',
    ],
    [
      'en',
      'calibration.rollWidthOverflowHintBatch',
      { roll: '43.3', unit: 'in' },
      'Caution: 1 image is wider than the roll (43.3 in).',
      'Caution: 3 images are wider than the roll (43.3 in).',
    ],
    ['de', 'multipanel.parts', {}, '1 Teil', '3 Teile'],
    ['en', 'multipanel.panelsLayout', { layout: 'grid' }, '1 panel, grid', '3 panels, grid'],
  ])('%s %s: one and more', async (lng, key, values, one, three) => {
    const t = i18next.createInstance();
    await t.init({ resources, lng, fallbackLng: 'en', interpolation: { escapeValue: false } });
    expect(t.t(key, { ...values, count: 1 })).toBe(one);
    expect(t.t(key, { ...values, count: 3 })).toBe(three);
  });
});
