// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { historyEntries } from '../../history/undo';
import { settle } from '../../testing/fakeCore';
import { imageInfo, resetStores } from '../../testing/stores';
import { useCatalogueStore } from '../../stores/catalogueStore';
import { useCollageStore } from '../../stores/collageStore';
import { useFilmstripStore, type FilmstripImage } from '../../stores/filmstripStore';
import { useJobStore } from '../../stores/jobStore';
import { ModalDialog } from '../ModalDialog';
import { CollageEditor } from './CollageEditor';

// The work area starts at 800 x 600 px: a 300 x 200 mm face is drawn at 2 px per mm here.
const R = 2;
const collage = () => useCollageStore.getState();

function strip(id: string, path: string): FilmstripImage {
  return {
    id,
    path,
    fileName: path.split('/').pop()!,
    thumbnailUrl: 'data:t',
    sourcePreviewUrl: 'data:s',
    info: imageInfo({ path, width: 600, height: 400 }),
    settings: useJobStore.getState().settings as never,
  };
}

function setUp() {
  const fake = resetStores(
    { prepare_collage_preview: { previewDataUrl: 'data:p' }, save_collage_template: null },
    'collage',
  );
  useJobStore.getState().changeCanvas({ widthMm: 300, heightMm: 200 });
  useCollageStore.setState({ items: [], canvasPaddingMm: 0, faceWidthMm: 300, faceHeightMm: 200 });
  // The canvas lies at the window's origin, drawn R px per mm.
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
    const canvas = this.hasAttribute('data-collage-canvas');
    return {
      left: 0,
      top: 0,
      x: 0,
      y: 0,
      width: canvas ? 300 * R : 0,
      height: canvas ? 200 * R : 0,
      right: 0,
      bottom: 0,
    } as DOMRect;
  });
  vi.spyOn(Date, 'now').mockReturnValue((now += 1000));
  return fake;
}
let now = 1e12;

const frame = (id: string) => document.querySelector(`[data-collage-frame-id="${id}"]`) as HTMLElement;
const pointer = (type: string, x: number, y: number, init: PointerEventInit = {}) =>
  act(() => {
    window.dispatchEvent(new PointerEvent(type, { clientX: x, clientY: y, bubbles: true, ...init }));
  });

function drag(target: Element, from: [number, number], to: [number, number], init: PointerEventInit = {}) {
  fireEvent.pointerDown(target, { button: 0, clientX: from[0], clientY: from[1], ...init });
  pointer('pointermove', (from[0] + to[0]) / 2, (from[1] + to[1]) / 2, init);
  pointer('pointermove', to[0], to[1], init);
  pointer('pointerup', to[0], to[1], init);
}

beforeEach(() => {
  vi.restoreAllMocks();
  vi.spyOn(console, 'error').mockImplementation(() => {});
  // The editor sizes itself from 800 x 600 px until it is measured: 2 px per mm for 300 x 200 mm
  // needs (800 - 152) / 300 = 2.16 ... the smaller of that and (600 - 80) / 200 = 2.6, so the
  // tests give the work area 752 x 480 px: (752 - 152) / 300 = 2 and (480 - 80) / 200 = 2.
  vi.stubGlobal(
    'ResizeObserver',
    class {
      constructor(private readonly callback: ResizeObserverCallback) {}
      observe() {
        this.callback([{ contentRect: { width: 752, height: 480 } } as ResizeObserverEntry], this as never);
      }
      disconnect() {}
    },
  );
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe('collage editor', () => {
  it('draws the face to scale with its frames in drawing order, numbered', () => {
    setUp();
    collage().addItem({ id: 'a', x: 10, y: 20, widthMm: 50, heightMm: 40, zIndex: 3 } as never);
    collage().addItem({ id: 'b', x: 0, y: 0, widthMm: 100, heightMm: 100, zIndex: 1 } as never);
    render(<CollageEditor />);
    const canvas = document.querySelector('[data-collage-canvas]') as HTMLElement;
    expect([canvas.style.width, canvas.style.height]).toEqual(['600px', '400px']);
    expect([frame('a').style.left, frame('a').style.top, frame('a').style.width]).toEqual(['20px', '40px', '100px']);
    const ids = [...document.querySelectorAll('[data-collage-frame-id]')].map((e) =>
      e.getAttribute('data-collage-frame-id'),
    );
    expect(ids).toEqual(['b', 'a']);
    expect(frame('a').textContent).toContain('2');
    expect(frame('b').textContent).toContain('100×100mm');
  });

  it('a dragged frame snaps to the canvas edge with a guide, and the drag is one undo step', () => {
    setUp();
    collage().addItem({ id: 'a', x: 50, y: 50, widthMm: 40, heightMm: 30 } as never);
    render(<CollageEditor />);
    fireEvent.pointerDown(frame('a'), { button: 0, clientX: 110, clientY: 110 });
    pointer('pointermove', 110 - 2 * 49, 110); // 49 mm to the left: 1 mm from the edge
    expect(collage().items[0].x).toBe(0);
    expect(document.querySelectorAll('[data-guide="vertical"]')).toHaveLength(1);
    pointer('pointermove', 110 - 2 * 49, 110, { altKey: true });
    expect(collage().items[0].x).toBe(1);
    pointer('pointerup', 12, 110);
    expect(document.querySelectorAll('[data-guide]')).toHaveLength(0);
    expect(historyEntries().undo.map((e) => e.label)).toEqual(['moveItem']);
    expect(collage().activeItemId).toBe('a');
  });

  it.each<[string, string, PointerEventInit]>([
    ['a move', 'body', {}],
    ['a resize', 'resize-se', {}],
    ['a turn', 'rotate-ne', {}],
    ['a pan of the picture', 'body', { altKey: true }],
  ])(
    'Escape during %s puts the frame back, leaves no step, and the release after it changes nothing',
    (_, grip, init) => {
      setUp();
      useFilmstripStore.setState({ images: [strip('i1', '/p/one.jpg')] });
      collage().addItem({ id: 'a', x: 50, y: 50, widthMm: 40, heightMm: 30, imageId: 'i1' } as never);
      collage().setActiveItem('a');
      render(<CollageEditor />);
      const before = collage().items[0];
      const target = grip === 'body' ? frame('a') : document.querySelector(`[data-handle="${grip}"]`)!;
      fireEvent.pointerDown(target, { button: 0, clientX: 140, clientY: 130, ...init });
      pointer('pointermove', 200, 190, init);
      expect(collage().items[0]).not.toEqual(before);
      act(() => {
        window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
      });
      expect(collage().items[0]).toEqual(before);
      pointer('pointermove', 260, 230, init);
      pointer('pointerup', 260, 230, init);
      expect(collage().items[0]).toEqual(before);
      expect(historyEntries().undo).toEqual([]);
      expect(document.querySelectorAll('[data-guide]')).toHaveLength(0);
    },
  );

  it('handles resize and turn the active frame', () => {
    setUp();
    collage().addItem({ id: 'a', x: 50, y: 50, widthMm: 40, heightMm: 30 } as never);
    collage().setActiveItem('a');
    render(<CollageEditor />);
    const se = document.querySelector('[data-handle="resize-se"]')!;
    drag(se, [180, 160], [180 + 2 * 10, 160 + 2 * 5], { altKey: true });
    expect(collage().items[0]).toMatchObject({ widthMm: 50, heightMm: 35 });
    // The centre is at (75, 67.5) mm; a press right of it turned to below it is a quarter turn.
    const rotate = document.querySelector('[data-handle="rotate-ne"]')!;
    drag(rotate, [2 * 95, 2 * 67.5], [2 * 75, 2 * 87.5], { shiftKey: true });
    expect(collage().items[0].rotation).toBe(90);
    expect(historyEntries().undo.map((e) => e.label)).toEqual(['resizeItem', 'updateItem']);
  });

  it('Ctrl-click gathers a selection; a drag of a selected frame moves all of them unsnapped', () => {
    setUp();
    collage().addItem({ id: 'a', x: 10, y: 10, widthMm: 40, heightMm: 30 } as never);
    collage().addItem({ id: 'b', x: 100, y: 10, widthMm: 40, heightMm: 30 } as never);
    render(<CollageEditor />);
    fireEvent.pointerDown(frame('a'), { button: 0, clientX: 30, clientY: 30 });
    pointer('pointerup', 30, 30);
    fireEvent.pointerDown(frame('b'), { button: 0, clientX: 210, clientY: 30, ctrlKey: true });
    expect([...collage().selectedItemIds].sort()).toEqual(['a', 'b']);
    expect(collage().activeItemId).toBe('b');
    drag(frame('a'), [30, 30], [30 + 2 * 5.3, 30]);
    const [a, b] = collage().items.map((i) => i.x);
    expect(a).toBeCloseTo(15.3, 12);
    expect(b).toBeCloseTo(105.3, 12);
  });

  it('a marquee selects what it overlaps, a click on the bare canvas clears', () => {
    setUp();
    collage().addItem({ id: 'a', x: 10, y: 10, widthMm: 40, heightMm: 30 } as never);
    collage().addItem({ id: 'b', x: 100, y: 100, widthMm: 40, heightMm: 30 } as never);
    collage().addItem({ id: 'c', x: 200, y: 10, widthMm: 40, heightMm: 30 } as never);
    render(<CollageEditor />);
    const area = screen.getByTestId('collage-work-area');
    drag(area, [2 * 5, 2 * 5], [2 * 120, 2 * 120]);
    expect([...collage().selectedItemIds]).toEqual(['a', 'b']);
    expect(collage().activeItemId).toBe('a');
    drag(area, [2 * 5, 2 * 190], [2 * 5 + 1, 2 * 190]);
    expect(collage().selectedItemIds.size).toBe(0);
    expect(collage().activeItemId).toBeNull();
  });

  it('keys delete, move, select all and duplicate, but not while typing', () => {
    setUp();
    collage().addItem({ id: 'a', x: 10, y: 10 } as never);
    collage().addItem({ id: 'b', x: 20, y: 10 } as never);
    render(<CollageEditor />);
    const key = (k: string, init: KeyboardEventInit = {}) => fireEvent.keyDown(window, { key: k, ...init });
    key('ArrowRight');
    expect(collage().items.map((i) => i.x)).toEqual([10, 20]); // nothing selected, nothing active
    collage().setActiveItem('b');
    key('ArrowRight', { shiftKey: true });
    expect(collage().items.map((i) => i.x)).toEqual([10, 30]);
    key('a', { ctrlKey: true });
    expect(collage().selectedItemIds.size).toBe(2);
    key('d', { ctrlKey: true });
    expect(collage().items).toHaveLength(4);
    const input = document.createElement('input');
    document.body.appendChild(input);
    fireEvent.keyDown(input, { key: 'Delete' });
    expect(collage().items).toHaveLength(4);
    key('Delete');
    expect(collage().items).toHaveLength(2);
    input.remove();
  });

  it('keys leave the frames alone while a dialog is open over the editor', () => {
    setUp();
    collage().addItem({ id: 'a', x: 10, y: 10 } as never);
    collage().setActiveItem('a');
    render(
      <>
        <CollageEditor />
        <ModalDialog label="Settings" onClose={() => {}} style={{}}>
          <button type="button">Dark</button>
        </ModalDialog>
      </>,
    );
    const button = screen.getByRole('button', { name: 'Dark' });
    for (const key of ['ArrowRight', 'Delete', 'Backspace']) fireEvent.keyDown(button, { key });
    fireEvent.keyDown(window, { key: 'd', ctrlKey: true });
    expect(collage().items).toMatchObject([{ id: 'a', x: 10, y: 10 }]);
    expect(historyEntries().undo).toEqual([]);
  });

  it('a picture dropped from the strip fills the frame under it, else becomes the background', () => {
    setUp();
    useFilmstripStore.setState({ images: [strip('fs-1', '/p/a.jpg')] });
    collage().addItem({ id: 'a', x: 10, y: 10, widthMm: 40, heightMm: 30 } as never);
    render(<CollageEditor />);
    const send = (type: string, x: number, y: number) =>
      act(() => {
        window.dispatchEvent(new CustomEvent(type, { detail: { x, y, imageId: 'fs-1' } }));
      });
    send('tvq-drag-move', 2 * 20, 2 * 20);
    expect(frame('a').style.outline).toContain('2.5px');
    send('tvq-drag-drop', 2 * 20, 2 * 20);
    expect(collage().items[0].imageId).toBe('fs-1');
    expect(frame('a').querySelector('img')).not.toBeNull();
    send('tvq-drag-drop', 2 * 200, 2 * 150);
    expect(collage().backgroundImageId).toBe('fs-1');
    send('tvq-drag-drop', 2 * 400, 2 * 150); // outside the canvas
    expect(collage().items[0].imageId).toBe('fs-1');
  });

  it('the wheel zooms the picture inside a frame, Alt-drag pans it', () => {
    setUp();
    useFilmstripStore.setState({ images: [strip('fs-1', '/p/a.jpg')] });
    collage().addItem({ id: 'a', x: 10, y: 10, widthMm: 40, heightMm: 40, imageId: 'fs-1' } as never);
    render(<CollageEditor />);
    fireEvent.wheel(frame('a'), { deltaY: -1 });
    // The centred 400 x 400 of the 600 x 400 image, 6 % narrower about its centre.
    expect(collage().items[0].cropRect).toEqual({ x: 112, y: 12, width: 376, height: 376 });
    drag(frame('a'), [40, 40], [40 + 20, 40], { altKey: true });
    // 376 source px over an 80 px frame: 20 px right moves the crop 94 px left.
    expect(collage().items[0].cropRect).toEqual({ x: 18, y: 12, width: 376, height: 376 });
  });

  it('a double-click on an empty frame asks for a file; on the canvas it adjusts the background', async () => {
    const fake = setUp();
    collage().addItem({ id: 'a', x: 10, y: 10, widthMm: 40, heightMm: 30 } as never);
    render(<CollageEditor />);
    fireEvent.doubleClick(frame('a'));
    await settle();
    expect(fake.dialogCalls).toHaveLength(1);
    const canvas = document.querySelector('[data-collage-canvas]')!;
    fireEvent.doubleClick(canvas);
    expect(collage().isEditingBackground).toBe(false); // no background image
    useFilmstripStore.setState({ images: [strip('fs-1', '/p/a.jpg')] });
    act(() => collage().setBackgroundImage('fs-1'));
    fireEvent.doubleClick(canvas);
    expect(screen.getByTestId('collage-background-bar')).toBeTruthy();
    expect(frame('a').style.opacity).toBe('0.15');
    drag(screen.getByTestId('collage-work-area'), [300, 200], [300 + 60, 200]);
    // 60 px over a 600 px canvas at zoom 1: the focus moves 0.05 to the left.
    expect(collage().backgroundPosX).toBeCloseTo(0.45, 12);
    fireEvent.click(screen.getByText('Fertig'));
    expect(collage().isEditingBackground).toBe(false);
    await settle();
    expect(fake.callsOf('prepare_collage_preview').length).toBeGreaterThan(0);
  });

  it('context menus: distribute needs three frames; the bare canvas offers its background', () => {
    setUp();
    for (const id of ['a', 'b', 'c'])
      collage().addItem({ id, x: id === 'a' ? 0 : id === 'b' ? 100 : 250, widthMm: 20 } as never);
    collage().select(['a', 'b'], 'a');
    render(<CollageEditor />);
    fireEvent.contextMenu(frame('b'), { clientX: 210, clientY: 20 });
    expect((screen.getByText('Horizontal verteilen') as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByText('Ganz nach vorne'));
    expect(collage().items[1].zIndex).toBe(3);
    expect(screen.queryByTestId('collage-menu')).toBeNull();
    act(() => collage().select(['a', 'b', 'c'], 'a'));
    fireEvent.contextMenu(frame('a'), { clientX: 10, clientY: 20 });
    fireEvent.click(screen.getByText('Horizontal verteilen'));
    expect(collage().items.map((i) => i.x)).toEqual([0, 125, 250]);
    fireEvent.contextMenu(document.querySelector('[data-collage-canvas]')!, { clientX: 500, clientY: 300 });
    expect((screen.getByText('Kein Hintergrund gesetzt') as HTMLButtonElement).disabled).toBe(true);
  });

  it('the template strip applies a template and saves the layout as a new one', async () => {
    const fake = setUp();
    render(<CollageEditor />);
    fireEvent.click(document.querySelector('[data-template-id="grid-2x2"]')!);
    expect(collage().items).toHaveLength(4);
    fireEvent.click(screen.getByLabelText('Als Vorlage speichern'));
    await settle();
    expect(fake.callsOf('save_collage_template')).toHaveLength(1);
    expect(useCatalogueStore.getState().collageTemplates.at(-1)!.name).toBe('Vorlagen 1');
  });

  it('switches to the print preview and renders it', async () => {
    const fake = setUp();
    render(<CollageEditor />);
    fireEvent.click(screen.getByText('Druckvorschau'));
    await settle();
    expect(fake.callsOf('prepare_collage_preview')).toHaveLength(1);
    expect((screen.getByAltText('Collage Druckvorschau') as HTMLImageElement).src).toBe('data:p');
  });
});
