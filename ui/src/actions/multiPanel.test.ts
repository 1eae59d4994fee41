// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { PanelArrangement, PreviewResult } from '../core/types';
import { begin, commit, historyEntries, redo, undo } from '../history/undo';
import { refreshPanelPreview } from '../previews/multiPanelPreviews';
import { settle } from '../testing/fakeCore';
import { resetStores, showImage } from '../testing/stores';
import { useJobStore } from '../stores/jobStore';
import { usePreviewStore } from '../stores/previewStore';
import { useViewStore } from '../stores/viewStore';
import { setFrameDepth, setOverlap, setWrapMethod } from './jobSettings';
import {
  addPanel,
  alignPanels,
  applyMultiPanelTemplate,
  applyPresetToSelectedPanels,
  autoArrangePanels,
  distributePanels,
  matchPanelSizes,
  moveAllPanelRects,
  removePanel,
  rotateAllPanels,
  setGap,
  setLayout,
  setMultiPanelEnabled,
  setPanelSize,
  setPanelSourceRect,
} from './multiPanel';
import { refreshAssemblyPreview } from '../previews/multiPanelPreviews';
import { PANEL_TEMPLATES } from '../geometry/panelWall';
import { setViewMode } from './viewMode';

const multi = () => useJobStore.getState().settings.multiPanel;
const arrangement: PanelArrangement = {
  rects: [0, 1, 2].map((index) => ({ index, x: 10.5 + index * 2000, y: 0.4, width: 1999.5, height: 2000 })),
  groupX: 10.5,
  groupY: 0,
  groupWidth: 6000,
  groupHeight: 2000,
};
const preview = (url: string) => ({ previewDataUrl: url }) as PreviewResult;

describe('multi-panel', () => {
  beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => {}));

  it('switching it on with an image asks the core for the arrangement, as one undo step', async () => {
    const fake = resetStores({ calculate_panel_arrangement: arrangement, check_quality: {} });
    showImage();
    setWrapMethod({ type: 'imageWrap' });
    vi.spyOn(Date, 'now').mockReturnValue(Date.now() + 1000);
    setMultiPanelEnabled(true);
    await settle();
    expect(fake.callsOf('calculate_panel_arrangement').at(-1)).toEqual({
      multiPanelConfig: multi().config,
      imageWidth: 6000,
      imageHeight: 4000,
      frameDepthMm: 25,
      isImageWrap: true,
      overlapMm: useJobStore.getState().settings.config.overlapMm,
    });
    expect(multi().arrangement).toEqual(arrangement);
    expect(usePreviewStore.getState().panelPreviewUrls).toEqual([null, null, null]);
    expect(historyEntries().undo.map((e) => e.label)).toEqual(['setWrapMethod', 'setMultiPanelEnabled']);
  });

  it('a failed arrangement keeps the previous one', async () => {
    resetStores({
      calculate_panel_arrangement: () => {
        throw 'no fit';
      },
    });
    showImage();
    useJobStore.getState().changeMultiPanel({ arrangement });
    await autoArrangePanels();
    expect(multi().arrangement).toBe(arrangement);
    expect(console.error).toHaveBeenCalledWith('Failed to calculate panel arrangement:', 'no fit');
  });

  it('renders a panel with its own size and its rectangle in whole pixels', async () => {
    const fake = resetStores({ prepare_canvas: preview('data:p1') });
    showImage();
    useJobStore.getState().changeMultiPanel({ arrangement });
    usePreviewStore.getState().change({ panelPreviewUrls: [null, null, null] });
    await refreshPanelPreview(1);
    const args = fake.callsOf('prepare_canvas')[0];
    expect(args.crop).toEqual({ x: 2011, y: 0, width: 2000, height: 2000 });
    expect(args).toMatchObject({ config: { widthMm: 400, heightMm: 400 }, currentPanelIndex: 1 });
    expect(args).not.toHaveProperty('fileName');
    expect(usePreviewStore.getState().panelPreviewUrls).toEqual([null, 'data:p1', null]);
  });

  it('keeps the newest render of a panel; renders of other panels run beside it', async () => {
    const fake = resetStores();
    const answers = fake.hold<PreviewResult>('prepare_canvas');
    showImage();
    useJobStore.getState().changeMultiPanel({ arrangement });
    usePreviewStore.getState().change({ panelPreviewUrls: [null, null, null] });
    const first = refreshPanelPreview(0);
    const second = refreshPanelPreview(0);
    const other = refreshPanelPreview(2);
    answers[1].resolve(preview('data:new'));
    answers[2].resolve(preview('data:two'));
    await Promise.all([second, other]);
    answers[0].resolve(preview('data:old'));
    await first;
    expect(usePreviewStore.getState().panelPreviewUrls).toEqual(['data:new', null, 'data:two']);
  });

  it('the print view renders the previewed panel at once', async () => {
    const fake = resetStores({ prepare_canvas: preview('data:p') });
    showImage();
    useJobStore.getState().changeMultiPanel({ enabled: true, arrangement });
    useViewStore.getState().setPreviewPanelIndex(2);
    setViewMode('print');
    await settle();
    expect(fake.callsOf('prepare_canvas')[0].currentPanelIndex).toBe(2);
  });
});

const sizes = () => multi().config.panels.map((p) => [p.index, p.widthMm, p.heightMm]);
const labels = () => historyEntries().undo.map((e) => e.label);
const panelsOf = (list: [number, number][]) => list.map(([widthMm, heightMm], index) => ({ index, widthMm, heightMm }));
const rect = (index: number, x: number, width: number, y = 0, height = 100) => ({ index, x, y, width, height });

/** A page with an image, multi-panel on and the core's arrangement held as given. */
function multiPanelPage(
  panels: [number, number][] = [
    [400, 400],
    [400, 400],
    [400, 400],
  ],
) {
  const fake = resetStores({ calculate_panel_arrangement: arrangement, check_quality: {} }, 'multipanel');
  showImage();
  useJobStore.getState().changeMultiPanel({
    enabled: true,
    config: { panels: panelsOf(panels), layout: { type: 'horizontal' }, gapMm: 0 },
  });
  vi.spyOn(Date, 'now').mockImplementation(() => (now += 1000));
  return fake;
}
let now = 1e12;

describe('multi-panel layout edits', () => {
  beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => {}));

  it.each([
    ['addPanel on 8 panels changes nothing', Array(8).fill([300, 300]), () => addPanel(), 8, null],
    [
      'addPanel copies the last size',
      [
        [300, 200],
        [500, 400],
      ],
      () => addPanel(),
      3,
      [2, 500, 400],
    ],
    [
      'removePanel on 2 panels keeps both',
      [
        [300, 200],
        [500, 400],
      ],
      () => removePanel(0),
      2,
      null,
    ],
    [
      'setPanelSize holds the sides to 100 mm',
      [
        [300, 200],
        [500, 400],
      ],
      () => setPanelSize(1, 50, 80),
      2,
      [1, 100, 100],
    ],
    [
      'setPanelSize holds the sides to 3000 mm',
      [
        [300, 200],
        [500, 400],
      ],
      () => setPanelSize(0, 5000, 3000),
      2,
      [0, 3000, 3000],
    ],
  ] as const)('%s, and asks for a new arrangement', async (_, panels, edit, count, changed) => {
    const fake = multiPanelPage(panels as unknown as [number, number][]);
    const calls = fake.callsOf('calculate_panel_arrangement').length;
    edit();
    await settle();
    expect(multi().config.panels).toHaveLength(count);
    if (changed) expect(sizes()).toContainEqual(changed);
    expect(fake.callsOf('calculate_panel_arrangement').length).toBe(calls + 1);
  });

  it('removePanel renumbers the rest and clears the picks and previews', async () => {
    multiPanelPage([
      [100, 100],
      [200, 200],
      [300, 300],
    ]);
    useViewStore.getState().setActivePanelIndex(2);
    useViewStore.getState().setSelectedPanelIndices(new Set([1, 2]));
    removePanel(0);
    await settle();
    expect(sizes()).toEqual([
      [0, 200, 200],
      [1, 300, 300],
    ]);
    expect(useViewStore.getState().activePanelIndex).toBeNull();
    expect(useViewStore.getState().selectedPanelIndices.size).toBe(0);
    expect(labels()).toEqual(['removePanel']);
  });

  it.each([
    [-5, 0],
    [35, 35],
    [500, 200],
    [NaN, 0],
  ])('setGap(%f) stores %f', (mm, stored) => {
    multiPanelPage();
    setGap(mm);
    expect(multi().config.gapMm).toBe(stored);
  });

  it('a template replaces the panels, resets the gap and the picks', async () => {
    multiPanelPage();
    setGap(20);
    useViewStore.getState().setPreviewPanelIndex(2);
    applyMultiPanelTemplate(PANEL_TEMPLATES[3]);
    await settle();
    expect(multi().config).toEqual({
      panels: panelsOf([
        [300, 300],
        [300, 300],
        [300, 300],
        [300, 300],
      ]),
      layout: { type: 'grid', columns: 2 },
      gapMm: 0,
    });
    expect(useViewStore.getState().previewPanelIndex).toBe(0);
    expect(labels()).toEqual(['setGap', 'applyMultiPanelTemplate']);
  });

  it('matches the selected panels to the active one, which need not be selected', () => {
    multiPanelPage([
      [100, 150],
      [200, 250],
      [300, 350],
    ]);
    useViewStore.getState().setActivePanelIndex(0);
    useViewStore.getState().setSelectedPanelIndices(new Set([1, 2]));
    matchPanelSizes('width');
    expect(sizes()).toEqual([
      [0, 100, 150],
      [1, 100, 250],
      [2, 100, 350],
    ]);
  });

  it('a standard size goes to the selection, else the active panel, else nowhere', () => {
    multiPanelPage([
      [100, 150],
      [200, 250],
      [300, 350],
    ]);
    applyPresetToSelectedPanels(500, 400);
    expect(sizes()).toEqual([
      [0, 100, 150],
      [1, 200, 250],
      [2, 300, 350],
    ]);
    useViewStore.getState().setActivePanelIndex(1);
    applyPresetToSelectedPanels(500, 400);
    expect(sizes()[1]).toEqual([1, 500, 400]);
    useViewStore.getState().setSelectedPanelIndices(new Set([0, 2]));
    applyPresetToSelectedPanels(600, 300);
    expect(sizes()).toEqual([
      [0, 600, 300],
      [1, 500, 400],
      [2, 600, 300],
    ]);
  });

  it('rotating swaps every panel without an undo step; a layout change is one', () => {
    multiPanelPage([
      [100, 150],
      [200, 250],
    ]);
    rotateAllPanels();
    expect(sizes()).toEqual([
      [0, 150, 100],
      [1, 250, 200],
    ]);
    setLayout({ type: 'vertical' });
    expect(multi().config.layout).toEqual({ type: 'vertical' });
    expect(labels()).toEqual(['setLayout']);
  });
});

describe('multi-panel rectangle edits', () => {
  const two = { rects: [rect(0, 0, 100), rect(1, 150, 50)], groupX: 0, groupY: 0, groupWidth: 200, groupHeight: 100 };

  it('aligns the selected rectangles and keeps the group box', () => {
    multiPanelPage([
      [100, 100],
      [100, 100],
    ]);
    useJobStore.getState().changeMultiPanel({ arrangement: two });
    usePreviewStore.getState().change({ panelPreviewUrls: ['data:a', 'data:b'], assemblyPreviewUrl: 'data:w' });
    useViewStore.getState().setSelectedPanelIndices(new Set([0, 1]));
    alignPanels('right');
    expect(multi().arrangement!.rects.map((r) => r.x)).toEqual([100, 150]);
    expect(multi().arrangement!.groupWidth).toBe(200);
    expect(usePreviewStore.getState().panelPreviewUrls).toEqual([null, null]);
    expect(usePreviewStore.getState().assemblyPreviewUrl).toBe('data:w');
    expect(labels()).toEqual(['alignPanels']);
  });

  it('distributes three selected rectangles evenly', () => {
    multiPanelPage();
    useJobStore.getState().changeMultiPanel({
      arrangement: { ...two, rects: [rect(0, 0, 100), rect(1, 120, 100), rect(2, 400, 100)] },
    });
    useViewStore.getState().setSelectedPanelIndices(new Set([0, 1, 2]));
    distributePanels('horizontal');
    expect(multi().arrangement!.rects.map((r) => r.x)).toEqual([0, 200, 400]);
  });

  it('a rectangle moved by hand recomputes the group and drops its own preview only', () => {
    multiPanelPage([
      [100, 100],
      [100, 100],
    ]);
    useJobStore.getState().changeMultiPanel({ arrangement: two });
    usePreviewStore.getState().change({ panelPreviewUrls: ['data:a', 'data:b'], assemblyPreviewUrl: 'data:w' });
    setPanelSourceRect(1, rect(1, 300, 50, 20));
    expect(multi().arrangement).toMatchObject({ groupX: 0, groupY: 0, groupWidth: 350, groupHeight: 120 });
    expect(usePreviewStore.getState().panelPreviewUrls).toEqual(['data:a', null]);
    expect(usePreviewStore.getState().assemblyPreviewUrl).toBeNull();
    moveAllPanelRects(10, -5);
    expect(multi().arrangement).toMatchObject({ groupX: 10, groupY: -5, groupWidth: 350 });
    expect(multi().arrangement!.rects.map((r) => [r.x, r.y])).toEqual([
      [10, -5],
      [310, 15],
    ]);
    expect(labels()).toEqual(['setPanelSourceRect', 'moveAllPanelRects']);
  });

  it('without an arrangement the rectangle edits change nothing', () => {
    multiPanelPage();
    useViewStore.getState().setSelectedPanelIndices(new Set([0, 1, 2]));
    alignPanels('left');
    distributePanels('vertical');
    setPanelSourceRect(0, rect(0, 1, 1));
    moveAllPanelRects(1, 1);
    expect(multi().arrangement).toBeNull();
    expect(labels()).toEqual([]);
  });
});

describe('late answers', () => {
  beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => {}));

  it('an arrangement asked for an older layout or before a hand edit is dropped', async () => {
    const fake = multiPanelPage();
    const answers = fake.hold<PanelArrangement>('calculate_panel_arrangement');
    // A preset that brings its own arrangement replaces the layout without asking the core.
    const first = autoArrangePanels();
    const preset = { ...arrangement, groupX: 7 };
    useJobStore.getState().changeMultiPanel({ config: { ...multi().config, gapMm: 10 }, arrangement: preset });
    answers[0].resolve(arrangement);
    await first;
    expect(multi().arrangement).toBe(preset);

    const second = autoArrangePanels();
    setPanelSourceRect(0, rect(0, 5, 5));
    answers[1].resolve({ ...arrangement, groupX: 99 });
    await second;
    expect(multi().arrangement!.rects[0]).toEqual(rect(0, 5, 5));
  });

  it('renders no assembly while the rectangles do not belong to the panels', async () => {
    const fake = multiPanelPage([
      [400, 400],
      [400, 400],
    ]);
    fake.hold('calculate_panel_arrangement');
    useJobStore.getState().changeMultiPanel({ arrangement: { ...arrangement, rects: arrangement.rects.slice(0, 2) } });
    addPanel();
    await refreshAssemblyPreview();
    expect(fake.callsOf('prepare_assembly_view')).toEqual([]);
  });
});

describe('undo of an edit the core arranges afterwards', () => {
  beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => {}));

  const arranged = (width: number): PanelArrangement => ({
    ...arrangement,
    rects: arrangement.rects.map((r) => ({ ...r, width })),
  });

  it.each([
    ['a panel size', () => setPanelSize(1, 600, 400)],
    ['the gap', () => setGap(50)],
    ['the layout', () => setLayout({ type: 'vertical' })],
    ['the frame depth', () => setFrameDepth(40)],
    // Without the image wrap each rectangle holds the overlap beyond its face.
    ['the overlap', () => setOverlap(8)],
    [
      'the panels turned from the editor menu',
      () => {
        begin('setPanelSize');
        setPanelSize(1, 400, 600);
        commit();
      },
    ],
  ])('%s: undo puts back the arrangement of before it, redo the one that came', async (_, edit) => {
    const fake = multiPanelPage();
    fake.on('calculate_panel_arrangement', arranged(1000));
    useJobStore.getState().changeMultiPanel({ arrangement: arranged(500) });
    const before = useJobStore.getState().settings;
    edit();
    await settle();
    const after = useJobStore.getState().settings;
    expect(after.multiPanel.arrangement).toEqual(arranged(1000));

    undo();
    expect(useJobStore.getState().settings.multiPanel).toEqual(before.multiPanel);
    expect(useJobStore.getState().settings.config).toEqual(before.config);
    redo();
    expect(useJobStore.getState().settings.multiPanel).toEqual(after.multiPanel);
    expect(useJobStore.getState().settings.config).toEqual(after.config);
  });

  it.each([
    ['a panel size', () => setPanelSize(1, 600, 400)],
    ['the frame depth', () => setFrameDepth(40)],
    ['the overlap', () => setOverlap(8)],
    ['the wrap method', () => setWrapMethod({ type: 'imageWrap' })],
  ])('an answer to an edit of %s already undone changes nothing', async (_, edit) => {
    const fake = multiPanelPage();
    const answers = fake.hold<PanelArrangement>('calculate_panel_arrangement');
    useJobStore.getState().changeMultiPanel({ arrangement: arranged(500) });
    edit();
    undo();
    answers[0].resolve(arranged(1000));
    await settle();
    expect(multi().arrangement).toEqual(arranged(500));
    expect(historyEntries().redo).toHaveLength(1);
  });
});
