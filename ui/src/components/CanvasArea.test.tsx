// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import i18next from 'i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CropRect, PreviewResult } from '../core/types';
import { historyEntries, undo } from '../history/undo';
import { DEFAULT_MULTI_PANEL } from '../settings/jobSettings';
import { settle, type FakeCore } from '../testing/fakeCore';
import { imageInfo, resetStores, showImage } from '../testing/stores';
import { useImageStore } from '../stores/imageStore';
import { useJobStore } from '../stores/jobStore';
import { usePreviewStore } from '../stores/previewStore';
import { useViewStore } from '../stores/viewStore';
import { CanvasArea } from './CanvasArea';

// Every element lies at (0, 0) and is 1000 × 800 px; the previews are 1500 × 1000 px pictures, so
// the picture shows at (32, 88) 936 × 624 and a 6000 × 4000 source maps at 0.156 px per pixel.
const SCALE = 0.156;
function layOut() {
  const box = { x: 0, y: 0, left: 0, top: 0, width: 1000, height: 800, right: 1000, bottom: 800 };
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockReturnValue({ ...box, toJSON: () => box });
  vi.spyOn(HTMLImageElement.prototype, 'naturalWidth', 'get').mockReturnValue(1500);
  vi.spyOn(HTMLImageElement.prototype, 'naturalHeight', 'get').mockReturnValue(1000);
}

const preview = (url: string): PreviewResult => ({
  previewDataUrl: url,
  outputWidthPx: 8268,
  outputHeightPx: 5906,
  frameDepthPx: 295,
  backMarginPx: 295,
});

const crop = () => useJobStore.getState().settings.crop;
const picture = () => screen.getByTestId('canvas-view').querySelector('img')!;
const loadPicture = () => fireEvent.load(picture());
const rectBox = () => {
  const s = screen.getByTestId('crop-rect').style;
  return [s.left, s.top, s.width, s.height].map((v) => Math.round(parseFloat(v)));
};

let fake: FakeCore;

function start(handlers: Record<string, unknown> = {}) {
  fake = resetStores({
    check_quality: ({ imageWidth }: Record<string, unknown>) => ({
      actualExportDpi: Math.round(Number(imageWidth) / 20),
    }),
    prepare_canvas: preview('data:print'),
    save_settings: null,
    ...handlers,
  });
  layOut();
}

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  if (i18next.language !== 'de') void i18next.changeLanguage('de');
});

describe('choice of content', () => {
  beforeEach(() => start());

  it('shows the empty state in the page language and opens images from it', async () => {
    await act(() => i18next.changeLanguage('en'));
    fake.on('load_image', {});
    render(<CanvasArea appMode="single" />);
    const card = screen.getByTestId('empty-state');
    expect(card.textContent).toBe('Drop image here orJPEG, PNG, TIFF, WebP or HEICOpen file');
    fake.dialogAnswers.push(['/photos/a.jpg']);
    fireEvent.click(screen.getByText('Open file'));
    await act(() => settle());
    expect(fake.dialogCalls[0]).toMatchObject({
      multiple: true,
      filters: [{ name: 'Images', extensions: ['jpg', 'jpeg', 'png', 'tiff', 'tif', 'webp', 'heic', 'heif'] }],
    });
    expect(fake.callsOf('load_image')[0]).toEqual({ path: '/photos/a.jpg' });
  });

  it('highlights the drop zone and covers the area while files hover, in both states', async () => {
    render(<CanvasArea appMode="single" />);
    await act(() => settle());
    act(() => fake.drop({ type: 'over', paths: ['/photos/a.jpg'] }));
    expect(screen.getByTestId('empty-state').className).toContain('tvq-dropzone-active');
    expect(screen.getByTestId('drop-overlay').textContent).toBe('Bild hier ablegen');
    act(() => fake.drop({ type: 'leave' }));
    expect(screen.queryByTestId('drop-overlay')).toBeNull();
    expect(screen.getByTestId('empty-state').className).not.toContain('tvq-dropzone-active');

    act(() => showImage());
    act(() => fake.drop({ type: 'over', paths: ['/photos/b.jpg'] }));
    expect(screen.getByTestId('drop-overlay')).toBeTruthy();
    act(() => fake.drop({ type: 'drop', paths: ['/photos/b.jpg'] }));
    expect(screen.queryByTestId('drop-overlay')).toBeNull();
  });

  it('stops following the drags when it goes', async () => {
    const { unmount } = render(<CanvasArea appMode="single" />);
    await act(() => settle());
    expect(fake.dropListenerCount()).toBe(1);
    unmount();
    expect(fake.dropListenerCount()).toBe(0);
  });

  it('says what it waits for, with the image size once known', () => {
    useImageStore.getState().startLoading();
    render(<CanvasArea appMode="single" />);
    expect(screen.getByTestId('canvas-busy').textContent).toBe('Lade Metadaten...');
    expect(screen.queryByTestId('view-mode-bar')).toBeNull();
    act(() => useImageStore.getState().loaded('/photos/a.jpg', { ...useImageStore.getState().info!, ...imageOf() }));
    expect(screen.getByTestId('canvas-busy').textContent).toBe('Erstelle Vorschau...6000 x 4000 px');
    act(() => useImageStore.getState().setPreviews('data:thumb', 'data:src'));
    expect(screen.getByRole('img', { name: 'a.jpg' }).getAttribute('src')).toBe('data:src');
    expect(screen.getByTestId('view-mode-bar')).toBeTruthy();
  });

  it('leaves the area to the collage editor in collage mode', () => {
    showImage();
    render(<CanvasArea appMode="collage" />);
    expect(screen.queryByTestId('view-mode-bar')).toBeNull();
    expect(screen.queryByTestId('empty-state')).toBeNull();
  });
});

function imageOf() {
  return { path: '/photos/a.jpg', fileName: 'a.jpg', width: 6000, height: 4000 };
}

describe('the print view', () => {
  beforeEach(() => start());

  it('shows the spinner until the first print preview, then keeps it visible with a notice while a newer one renders', async () => {
    const answers = fake.hold<PreviewResult>('prepare_canvas');
    showImage();
    render(<CanvasArea appMode="single" />);
    fireEvent.click(screen.getByText('Druckvorschau'));
    expect(screen.getByTestId('canvas-busy').textContent).toBe('Druckvorschau wird erstellt...6000 x 4000 px');
    await act(async () => answers[0].resolve(preview('data:print-1')));
    expect(picture().getAttribute('src')).toBe('data:print-1');
    expect(screen.queryByTestId('update-notice')).toBeNull();

    vi.useFakeTimers();
    act(() => useJobStore.getState().changeCanvas({ frameDepthMm: 30 }));
    act(() => vi.advanceTimersByTime(400));
    expect(picture().getAttribute('src')).toBe('data:print-1');
    expect(screen.getByTestId('update-notice').textContent).toBe('Aktualisiere...');
    await act(async () => answers[1].resolve(preview('data:print-2')));
    expect(picture().getAttribute('src')).toBe('data:print-2');
    expect(screen.queryByTestId('update-notice')).toBeNull();
  });

  it('switches views by the bar, with the toggles only in the print view', async () => {
    showImage();
    render(<CanvasArea appMode="single" />);
    expect(screen.queryByText('Montage')).toBeNull();
    expect(screen.queryByTestId('toggle-magnifier')).toBeNull();
    fireEvent.click(screen.getByText('Druckvorschau'));
    await act(() => settle());
    expect(screen.getByText('Druckvorschau').getAttribute('aria-pressed')).toBe('true');
    expect(screen.getByTestId('toggle-magnifier')).toBeTruthy();
    fireEvent.click(screen.getByText('Quellbild'));
    expect(useViewStore.getState().viewMode).toBe('source');
    expect(picture().getAttribute('src')).toBe('data:src');
  });

  it.each([
    ['frame and margin', 40, 25, [32 + 936 * (65 / 730), 88 + 624 * (65 / 530), 936 * (600 / 730), 624 * (400 / 530)]],
    ['neither frame nor margin', 0, 0, [32, 88, 936, 624]],
  ])('highlights the front face with %s', async (_, frameDepthMm, backMarginMm, expected) => {
    showImage();
    useJobStore.getState().changeCanvas({ widthMm: 600, heightMm: 400, frameDepthMm, backMarginMm });
    render(<CanvasArea appMode="single" />);
    fireEvent.click(screen.getByText('Druckvorschau'));
    await act(() => settle());
    loadPicture();
    expect(screen.queryByTestId('visible-area')).toBeNull();
    fireEvent.click(screen.getByTestId('toggle-highlight'));
    const s = screen.getByTestId('visible-area').style;
    expect([s.left, s.top, s.width, s.height].map(parseFloat)).toEqual(expected.map((v) => expect.closeTo(v, 6)));
  });
});

describe('the print view without a print preview', () => {
  beforeEach(() => start());

  it('lays neither the highlight nor the loupe over the source standing in for it', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    fake.on('prepare_canvas', () => {
      throw 'no memory';
    });
    showImage();
    act(() => {
      useViewStore.getState().setHighlightVisible(true);
      useViewStore.getState().setMagnifierEnabled(true);
    });
    render(<CanvasArea appMode="single" />);
    fireEvent.click(screen.getByText('Druckvorschau'));
    await act(() => settle());
    expect(picture().getAttribute('src')).toBe('data:src');
    loadPicture();
    expect(screen.queryByTestId('visible-area')).toBeNull();
    expect(screen.queryByTestId('loupe-layer')).toBeNull();
  });
});

describe('the loupe', () => {
  beforeEach(() => start());

  async function openLoupe() {
    showImage();
    render(<CanvasArea appMode="single" />);
    fireEvent.click(screen.getByText('Druckvorschau'));
    await act(() => settle());
    loadPicture();
    fireEvent.click(screen.getByTestId('toggle-magnifier'));
  }
  const lens = () => screen.getByTestId('loupe-lens').style;

  it('magnifies the preview at once and the sharper render in its place when it arrives', async () => {
    await openLoupe();
    expect(screen.getByTestId('loupe-hint').textContent).toBe(
      'Über die Vorschau fahren zum Vergrössern · Mausrad = Zoom',
    );
    const sharp = fake.hold<PreviewResult>('prepare_canvas');
    // The layer's box is at (0, 0) here: the pointer is 100, 100 into the picture.
    fireEvent.pointerMove(screen.getByTestId('loupe-layer'), { clientX: 100, clientY: 100 });
    expect(fake.callsOf('prepare_canvas').at(-1)).toMatchObject({ previewLongEdge: 6000, fullSource: true });
    expect(lens().backgroundImage).toBe('url("data:print")');
    // The point under the pointer sits at the centre of the lens inside its 2 px border.
    expect(lens().backgroundSize).toBe(`${936 * 3.5}px ${624 * 3.5}px`);
    expect(lens().backgroundPosition).toBe(`${108 - 350}px ${108 - 350}px`);
    expect(screen.getByTestId('loupe-loading')).toBeTruthy();
    expect(screen.getByTestId('loupe-zoom').textContent).toBe('3.5×');

    await act(async () => sharp[0].resolve(preview('data:sharp')));
    expect(lens().backgroundImage).toBe('url("data:sharp")');
    expect(lens().backgroundPosition).toBe(`${108 - 350}px ${108 - 350}px`);
    expect(screen.queryByTestId('loupe-loading')).toBeNull();
    fireEvent.pointerMove(screen.getByTestId('loupe-layer'), { clientX: 140, clientY: 190 });
    expect(fake.callsOf('prepare_canvas').filter((a) => a.fullSource)).toHaveLength(1);
    fireEvent.pointerLeave(screen.getByTestId('loupe-layer'));
    expect(screen.queryByTestId('loupe-lens')).toBeNull();
  });

  it('zooms by the wheel and starts at 3.5× each time it appears', async () => {
    await openLoupe();
    const layer = screen.getByTestId('loupe-layer');
    fireEvent.pointerMove(layer, { clientX: 100, clientY: 100 });
    const zooms: string[] = [];
    for (let i = 0; i < 5; i++) {
      fireEvent.wheel(layer, { deltaY: 100 });
      zooms.push(screen.getByTestId('loupe-zoom').textContent!);
    }
    expect(zooms).toEqual(['2.9×', '2.4×', '2.0×', '2.0×', '2.0×']);
    fireEvent.click(screen.getByTestId('toggle-magnifier'));
    expect(screen.queryByTestId('loupe-layer')).toBeNull();
    fireEvent.click(screen.getByTestId('toggle-magnifier'));
    fireEvent.pointerMove(screen.getByTestId('loupe-layer'), { clientX: 100, clientY: 100 });
    expect(screen.getByTestId('loupe-zoom').textContent).toBe('3.5×');
  });

  it('asks again for a sharper render that failed', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    await openLoupe();
    fake.on('prepare_canvas', () => {
      throw 'no memory';
    });
    const layer = screen.getByTestId('loupe-layer');
    fireEvent.pointerMove(layer, { clientX: 100, clientY: 100 });
    await act(() => settle());
    fireEvent.pointerMove(layer, { clientX: 101, clientY: 100 });
    await act(() => settle());
    expect(fake.callsOf('prepare_canvas').filter((a) => a.fullSource)).toHaveLength(2);
    expect(lens().backgroundImage).toBe('url("data:print")');
  });
});

describe('the crop editor', () => {
  // A square face on a 3:2 image: the default crop is the centred 4000 × 4000 square.
  beforeEach(() => {
    start();
    showImage();
    useJobStore.getState().changeCanvas({ widthMm: 200, heightMm: 200 });
  });

  function openEditor() {
    render(<CanvasArea appMode="single" />);
    loadPicture();
  }
  const drag = (target: HTMLElement, from: [number, number], to: [number, number], release = true) => {
    fireEvent.pointerDown(target, { button: 0, clientX: from[0], clientY: from[1] });
    fireEvent.pointerMove(window, { clientX: to[0], clientY: to[1] });
    if (release) fireEvent.pointerUp(window, { clientX: to[0], clientY: to[1] });
  };

  it('shows the centred default crop, stored only once the user acts', () => {
    openEditor();
    expect(rectBox()).toEqual([32 + 1000 * SCALE, 88, 4000 * SCALE, 4000 * SCALE].map(Math.round));
    expect(crop()).toBeNull();
    expect(screen.getByTestId('crop-size').textContent).toBe('200x200mm');
  });

  it('moves the crop on release only, as one undo step, and stops at the image edge', async () => {
    openEditor();
    drag(screen.getByTestId('crop-rect'), [500, 400], [500 + 78, 400], false);
    expect(rectBox()[0]).toBe(Math.round(32 + 1500 * SCALE));
    expect(crop()).toBeNull();
    fireEvent.pointerUp(window, { clientX: 500 + 78, clientY: 400 });
    expect(crop()).toEqual({ x: 1500, y: 0, width: 4000, height: 4000 });
    expect(historyEntries().undo).toHaveLength(1);

    drag(screen.getByTestId('crop-rect'), [500, 400], [2000, 1000]);
    expect(crop()).toEqual({ x: 2000, y: 0, width: 4000, height: 4000 });
    undo();
    expect(crop()).toEqual({ x: 1500, y: 0, width: 4000, height: 4000 });
  });

  it('resizes at a corner and the quality check answers the new resolution in the badge', async () => {
    openEditor();
    await act(() => settle());
    expect(screen.getByTestId('crop-dpi').textContent).toBe('300 DPI');
    drag(screen.getByTestId('crop-handle-se'), [812, 712], [812 - 156, 712 - 156]);
    expect(crop()).toEqual({ x: 1000, y: 0, width: 3000, height: 3000 });
    await act(() => settle());
    expect(fake.callsOf('check_quality').at(-1)).toMatchObject({ imageWidth: 3000, imageHeight: 3000 });
    expect(screen.getByTestId('crop-dpi').textContent).toBe('150 DPI');
  });

  it('puts the crop back on Escape during a drag', () => {
    openEditor();
    drag(screen.getByTestId('crop-handle-nw'), [188, 88], [300, 200], false);
    fireEvent.keyDown(window, { key: 'Escape' });
    fireEvent.pointerUp(window, { clientX: 300, clientY: 200 });
    expect(crop()).toBeNull();
    expect(rectBox()[0]).toBe(Math.round(32 + 1000 * SCALE));
    expect(historyEntries().undo).toHaveLength(0);
  });

  it('drops a drag when another image became active meanwhile', () => {
    openEditor();
    drag(screen.getByTestId('crop-rect'), [500, 400], [578, 400], false);
    act(() => showImage(imageInfo({ path: '/photos/b.jpg', fileName: 'b.jpg' })));
    fireEvent.pointerUp(window, { clientX: 578, clientY: 400 });
    expect(crop()).toBeNull();
    expect(historyEntries().undo).toHaveLength(0);
  });

  it('zooms about the centre by the wheel anywhere in the view, storing the crop at once', () => {
    openEditor();
    // A sideways scroll is no zoom, and leaves the default crop unstored.
    fireEvent.wheel(screen.getByTestId('canvas-view'), { deltaX: 100, deltaY: 0 });
    expect(crop()).toBeNull();
    expect(historyEntries().undo).toHaveLength(0);
    fireEvent.wheel(screen.getByTestId('canvas-view'), { deltaY: -100 });
    expect(crop()).toEqual({ x: 1120, y: 120, width: 3760, height: 3760 });
    fireEvent.wheel(screen.getByTestId('canvas-view'), { deltaY: 100 });
    expect(crop()).toEqual({ x: 1007, y: 7, width: 3986, height: 3986 });
  });

  it('pans a stored crop with Alt held, against the pointer, as one undo step; a default crop stays', () => {
    openEditor();
    const view = screen.getByTestId('canvas-view');
    drag(view, [500, 400], [400, 400]);
    fireEvent.pointerDown(view, { button: 0, altKey: true, clientX: 500, clientY: 400 });
    fireEvent.pointerMove(window, { clientX: 480, clientY: 400 });
    fireEvent.pointerUp(window, { clientX: 480, clientY: 400 });
    expect(crop()).toBeNull();

    const stored: CropRect = { x: 1000, y: 500, width: 3000, height: 3000 };
    act(() => useJobStore.getState().change({ crop: stored }));
    fireEvent.pointerDown(view, { button: 0, altKey: true, clientX: 500, clientY: 400 });
    fireEvent.pointerMove(window, { clientX: 500 - 15.6, clientY: 400 });
    fireEvent.pointerMove(window, { clientX: 500 - 31.2, clientY: 400 + 15.6 });
    fireEvent.pointerUp(window, { clientX: 500 - 31.2, clientY: 400 + 15.6 });
    expect(crop()).toEqual({ x: 1200, y: 400, width: 3000, height: 3000 });
    expect(historyEntries().undo).toHaveLength(1);
    undo();
    expect(crop()).toEqual(stored);
  });

  it("comes back from the print view at its place at once, never on the print preview's bounds", async () => {
    // The print preview is square, the source preview 3:2.
    vi.spyOn(HTMLImageElement.prototype, 'naturalWidth', 'get').mockImplementation(function (this: HTMLImageElement) {
      return this.getAttribute('src') === 'data:print' ? 1000 : 1500;
    });
    openEditor();
    const placed = rectBox();
    fireEvent.click(screen.getByText('Druckvorschau'));
    await act(() => settle());
    loadPicture();
    expect(screen.queryByTestId('crop-rect')).toBeNull();

    const seen = new MutationObserver(() => {});
    seen.observe(screen.getByTestId('canvas-view'), {
      subtree: true,
      attributes: true,
      attributeFilter: ['style'],
      attributeOldValue: true,
    });
    fireEvent.click(screen.getByText('Quellbild'));
    loadPicture();
    const restyled = seen.takeRecords().filter((r) => (r.target as HTMLElement).dataset.testid === 'crop-rect');
    seen.disconnect();
    expect(rectBox()).toEqual(placed);
    // Drawn once where it belongs, not first on the square picture's bounds and then moved.
    expect(restyled).toEqual([]);
  });

  it('gives way to the panel editor in multi-panel mode and is not shown in the print view', async () => {
    openEditor();
    expect(screen.getByTestId('crop-editor')).toBeTruthy();
    act(() => useJobStore.getState().changeMultiPanel({ enabled: true }));
    expect(screen.queryByTestId('crop-editor')).toBeNull();
    act(() => useJobStore.getState().changeMultiPanel({ enabled: false }));
    fireEvent.click(screen.getByText('Druckvorschau'));
    await act(() => settle());
    expect(screen.queryByTestId('crop-editor')).toBeNull();
  });
});

describe('panels of a multi-panel job', () => {
  const panels = (n: number) => Array.from({ length: n }, (_, index) => ({ index, widthMm: 300, heightMm: 400 }));
  const rects = (n: number) =>
    Array.from({ length: n }, (_, index) => ({ index, x: index * 2000, y: 0, width: 2000, height: 4000 }));

  function multiPanelJob(count: number) {
    start();
    showImage();
    useJobStore.getState().changeMultiPanel({
      enabled: true,
      config: { ...DEFAULT_MULTI_PANEL, panels: panels(count) },
      arrangement: { rects: rects(count), groupX: 0, groupY: 0, groupWidth: 2000 * count, groupHeight: 4000 },
    });
    usePreviewStore.getState().change({ panelPreviewUrls: new Array(count).fill(null) });
    render(<CanvasArea appMode="multipanel" />);
  }
  const renderedPanels = () => fake.callsOf('prepare_canvas').map((a) => a.currentPanelIndex);

  it('steps through the panels by the navigator of the print view, rendering each afresh', async () => {
    multiPanelJob(3);
    expect(screen.queryByTestId('panel-navigator')).toBeNull();
    fireEvent.click(screen.getByText('Druckvorschau'));
    await act(() => settle());
    const nav = screen.getByTestId('panel-navigator');
    expect(nav.textContent).toBe('◀Panel 1 / 3▶');
    expect(screen.getByLabelText('Vorheriges Panel')).toHaveProperty('disabled', true);
    fireEvent.click(screen.getByLabelText('Nächstes Panel'));
    fireEvent.click(screen.getByLabelText('Nächstes Panel'));
    await act(() => settle());
    expect(nav.textContent).toBe('◀Panel 3 / 3▶');
    expect(screen.getByLabelText('Nächstes Panel')).toHaveProperty('disabled', true);
    expect(renderedPanels()).toEqual([0, 1, 2]);
    fireEvent.click(screen.getByLabelText('Vorheriges Panel'));
    await act(() => settle());
    expect(renderedPanels()).toEqual([0, 1, 2, 1]);
  });

  it('steps by the arrow keys, within the panels, unless a field takes the keys', async () => {
    multiPanelJob(3);
    fireEvent.click(screen.getByText('Druckvorschau'));
    await act(() => settle());
    const index = () => useViewStore.getState().previewPanelIndex;
    for (const key of ['ArrowRight', 'ArrowDown', 'ArrowDown']) fireEvent.keyDown(window, { key });
    expect(index()).toBe(2);
    fireEvent.keyDown(window, { key: 'ArrowUp' });
    expect(index()).toBe(1);
    fireEvent.keyDown(window, { key: 'ArrowLeft' });
    fireEvent.keyDown(window, { key: 'ArrowLeft' });
    expect(index()).toBe(0);

    const field = document.body.appendChild(document.createElement('input'));
    field.type = 'number';
    fireEvent.keyDown(field, { key: 'ArrowRight' });
    expect(index()).toBe(0);
    const box = document.body.appendChild(document.createElement('input'));
    box.type = 'checkbox';
    fireEvent.keyDown(box, { key: 'ArrowRight' });
    expect(index()).toBe(1);
    field.remove();
    box.remove();
  });

  it('with one panel leaves the arrow keys alone and hides the navigator', async () => {
    multiPanelJob(1);
    fireEvent.click(screen.getByText('Druckvorschau'));
    await act(() => settle());
    const event = new KeyboardEvent('keydown', { key: 'ArrowRight', cancelable: true });
    window.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(false);
    expect(screen.queryByTestId('panel-navigator')).toBeNull();
    expect(screen.getByText('Montage')).toBeTruthy();
  });
});
