// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { setFeather, setSize } from '../actions/jobSettings';
import { setViewMode } from '../actions/viewMode';
import type { PreviewResult } from '../core/types';
import { settle } from '../testing/fakeCore';
import { resetStores, showImage } from '../testing/stores';
import { useViewStore } from '../stores/viewStore';
import { useImageStore } from '../stores/imageStore';

const preview = (url: string) => ({ previewDataUrl: url }) as PreviewResult;

afterEach(() => vi.useRealTimers());

describe('the preview follows the job', () => {
  it('renders 400 ms after the last change in the print view, with the values then', async () => {
    vi.useFakeTimers();
    const fake = resetStores({ prepare_canvas: preview('data:p'), check_quality: {} });
    showImage();
    useViewStore.getState().setViewMode('print');
    setFeather(4);
    vi.advanceTimersByTime(300);
    setFeather(5);
    vi.advanceTimersByTime(399);
    expect(fake.callsOf('prepare_canvas')).toHaveLength(0);
    vi.advanceTimersByTime(1);
    expect(fake.callsOf('prepare_canvas').map((a) => a.feather)).toEqual([5]);
  });

  it('in the source view renders nothing and drops a pending render', () => {
    vi.useFakeTimers();
    const fake = resetStores({ prepare_canvas: preview('data:p') });
    showImage();
    useViewStore.getState().setViewMode('print');
    setFeather(4);
    useViewStore.getState().setViewMode('source');
    setFeather(5);
    vi.advanceTimersByTime(2000);
    expect(fake.callsOf('prepare_canvas')).toHaveLength(0);
  });

  it('in collage mode renders the collage preview instead', () => {
    vi.useFakeTimers();
    const fake = resetStores(
      { prepare_collage_preview: preview('data:c'), prepare_canvas: preview('data:p') },
      'collage',
    );
    setSize(500, 500);
    vi.advanceTimersByTime(400);
    expect(fake.callsOf('prepare_collage_preview')).toHaveLength(1);
    expect(fake.callsOf('prepare_canvas')).toHaveLength(0);
  });

  it('a source preview that arrives later renders the print view again', async () => {
    vi.useFakeTimers();
    const fake = resetStores({ prepare_canvas: preview('data:p'), check_quality: {} });
    showImage(undefined, null);
    setViewMode('print');
    await settle();
    useImageStore.getState().setSourcePreview('data:src');
    vi.advanceTimersByTime(400);
    expect(fake.callsOf('prepare_canvas').map((a) => a.sourcePreview)).toEqual([null, 'data:src']);
  });
});
