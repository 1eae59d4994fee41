// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { addImages } from '../actions/addImages';
import { openImages } from '../actions/openImages';
import { settle } from '../testing/fakeCore';
import { imageInfo, resetStores } from '../testing/stores';
import { useFilmstripStore } from '../stores/filmstripStore';
import { useImageStore } from '../stores/imageStore';
import { useShellStore } from '../stores/shellStore';
import { Filmstrip } from './Filmstrip';

const strip = () => useFilmstripStore.getState();
const items = () => screen.getAllByTestId('strip-image');

beforeEach(async () => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  resetStores({
    load_image: ({ path }: Record<string, unknown>) =>
      imageInfo({ path: String(path), fileName: String(path).slice(3) }),
    generate_thumbnail: { thumbnailDataUrl: 't', sourcePreviewDataUrl: 's' },
    generate_filmstrip_thumbnail: { thumbnailDataUrl: 'data:ft' },
    generate_source_preview: { sourcePreviewDataUrl: 'sp' },
    add_recent_file: [],
    check_quality: {},
  });
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

async function withImages(...names: string[]) {
  await act(() => addImages(names.map((n) => `/p/${n}`)));
  await act(() => settle());
}

describe('image strip', () => {
  it('shows nothing without images', () => {
    render(<Filmstrip />);
    expect(screen.queryByTestId('filmstrip')).toBeNull();
  });

  it('shows each image with its thumbnail and name, the first one active', async () => {
    await withImages('a.jpg', 'b.jpg', 'c.jpg');
    render(<Filmstrip />);
    expect(items().map((i) => [i.textContent, i.getAttribute('aria-current')])).toEqual([
      ['a.jpg', 'true'],
      ['b.jpg', 'false'],
      ['c.jpg', 'false'],
    ]);
    expect(screen.getByTestId('strip-count').textContent).toBe('3 Bilder');
    expect(screen.getByAltText('b.jpg').getAttribute('src')).toBe('data:ft');
  });

  it('a click activates, Ctrl toggles the selection and Shift adds the range from the last click', async () => {
    await withImages('a.jpg', 'b.jpg', 'c.jpg', 'd.jpg');
    render(<Filmstrip />);
    fireEvent.click(items()[1]);
    expect(useImageStore.getState().filePath).toBe('/p/b.jpg');
    fireEvent.click(items()[0], { ctrlKey: true });
    fireEvent.click(items()[2], { shiftKey: true });
    expect([...strip().selectedIds].map((id) => strip().images.findIndex((i) => i.id === id)).sort()).toEqual([
      0, 1, 2,
    ]);
    expect(screen.getByTestId('strip-count').textContent).toBe('4 Bilder · 3 ausgewählt');
    fireEvent.click(items()[0], { metaKey: true });
    expect(strip().selectedIds.size).toBe(2);
    expect(screen.getByText('Auf Auswahl anwenden')).toBeTruthy();
  });

  it('removes an image with its button; a removed selected image no longer counts', async () => {
    await withImages('a.jpg', 'b.jpg');
    render(<Filmstrip />);
    fireEvent.click(items()[1], { ctrlKey: true });
    fireEvent.click(screen.getByLabelText('Entfernen: b.jpg'));
    expect(items().map((i) => i.textContent)).toEqual(['a.jpg']);
    expect(screen.getByTestId('strip-count').textContent).toBe('1 Bild');
  });

  it('clears all only after a confirmation', async () => {
    await withImages('a.jpg', 'b.jpg');
    render(<Filmstrip />);
    fireEvent.click(screen.getByText('Alle Bilder entfernen'));
    fireEvent.click(screen.getByText('Abbrechen'));
    expect(strip().images).toHaveLength(2);
    fireEvent.click(screen.getByText('Alle Bilder entfernen'));
    fireEvent.click(screen.getByText('Entfernen'));
    expect(strip().images).toEqual([]);
  });

  it("the menu's Remove All Images (also its Ctrl+D) asks the same question first", async () => {
    const { runMenuAction } = await import('../actions/registry');
    const { useShellStore } = await import('../stores/shellStore');
    render(<Filmstrip />);
    act(() => runMenuAction('clear_all'));
    expect(useShellStore.getState().clearAllAsked).toBe(false);
    await withImages('a.jpg', 'b.jpg');
    expect(screen.queryByRole('dialog')).toBeNull();
    act(() => runMenuAction('clear_all'));
    expect(screen.getByRole('dialog').getAttribute('aria-label')).toBe('Alle Bilder entfernen');
    expect(strip().images).toHaveLength(2);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(strip().images).toHaveLength(2);
    act(() => runMenuAction('clear_all'));
    fireEvent.keyDown(window, { key: 'Enter' });
    expect(strip().images).toEqual([]);
    expect(useShellStore.getState().clearAllAsked).toBe(false);
  });

  it('in collage mode stays when emptied, so pictures can be added again', async () => {
    await withImages('a.jpg');
    useShellStore.setState({ appMode: 'collage' });
    render(<Filmstrip />);
    fireEvent.click(screen.getByText('Alle Bilder entfernen'));
    fireEvent.click(screen.getByText('Entfernen'));
    expect(strip().images).toEqual([]);
    expect(screen.getByTestId('strip-count').textContent).toBe('0 Bilder');
    expect((screen.getByText('Alle Bilder entfernen') as HTMLButtonElement).disabled).toBe(true);
    const run = vi.spyOn(openImages, 'run').mockResolvedValue(undefined);
    fireEvent.click(screen.getByText('+ Bilder hinzufügen'));
    expect(run).toHaveBeenCalledTimes(1);
    act(() => useShellStore.setState({ appMode: 'single' }));
    expect(screen.queryByTestId('filmstrip')).toBeNull();
  });

  it('in collage mode a picture dragged away is announced to the collage editor', async () => {
    await withImages('a.jpg');
    render(<Filmstrip />);
    act(() => useShellStore.setState({ appMode: 'collage' }));
    const seen: unknown[] = [];
    const record = (e: Event) => seen.push([e.type, (e as CustomEvent).detail]);
    window.addEventListener('tvq-drag-move', record);
    window.addEventListener('tvq-drag-drop', record);
    fireEvent.pointerDown(items()[0], { button: 0, clientX: 10, clientY: 10 });
    fireEvent.pointerMove(window, { clientX: 12, clientY: 11 });
    fireEvent.pointerMove(window, { clientX: 60, clientY: 40 });
    fireEvent.pointerUp(window, { clientX: 60, clientY: 40 });
    window.removeEventListener('tvq-drag-move', record);
    window.removeEventListener('tvq-drag-drop', record);
    expect(seen).toEqual([
      ['tvq-drag-move', { x: 60, y: 40 }],
      ['tvq-drag-drop', { x: 60, y: 40, imageId: strip().images[0].id }],
    ]);
  });

  it('in collage mode its menu makes a picture the background; elsewhere there is none', async () => {
    await withImages('a.jpg');
    const { useCollageStore } = await import('../stores/collageStore');
    render(<Filmstrip />);
    fireEvent.contextMenu(items()[0], { clientX: 30, clientY: 30 });
    expect(screen.queryByText('Als Hintergrund setzen')).toBeNull();
    act(() => useShellStore.setState({ appMode: 'collage' }));
    fireEvent.contextMenu(items()[0], { clientX: 30, clientY: 30 });
    fireEvent.click(screen.getByText('Als Hintergrund setzen'));
    expect(useCollageStore.getState().backgroundImageId).toBe(strip().images[0].id);
    expect(screen.queryByText('Als Hintergrund setzen')).toBeNull();
  });
});
