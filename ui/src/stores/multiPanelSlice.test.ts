import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { PanelArrangement, PreviewResult } from '../core/types';
import { settle } from '../testing/fakeCore';
import { resetStores, showImage } from '../testing/stores';
import { useCanvasStore } from './canvasStore';

const canvas = () => useCanvasStore.getState();

const arrangement: PanelArrangement = {
  rects: [0, 1, 2].map((index) => ({ index, x: 10.5 + index * 2000, y: 0.4, width: 1999.5, height: 2000 })),
  groupX: 10.5,
  groupY: 0,
  groupWidth: 6000,
  groupHeight: 2000,
};
const preview = (url: string) => ({ previewDataUrl: url }) as PreviewResult;

describe('multi-panel part of the job store', () => {
  beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => {}));

  it('entering the mode with an image asks the core for the arrangement', async () => {
    const fake = resetStores({ calculate_panel_arrangement: arrangement, check_quality: {} });
    showImage();
    canvas().setWrapMethod({ type: 'imageWrap' });
    canvas().setMultiPanelEnabled(true);
    await settle();
    expect(fake.callsOf('calculate_panel_arrangement').at(-1)).toEqual({
      multiPanelConfig: canvas().multiPanelConfig,
      imageWidth: 6000,
      imageHeight: 4000,
      frameDepthMm: 25,
      isImageWrap: true,
    });
    expect(canvas().panelArrangement).toEqual(arrangement);
    expect(canvas().panelPreviewUrls).toEqual([null, null, null]);
  });

  it('a failed arrangement keeps the previous one', async () => {
    resetStores({
      calculate_panel_arrangement: () => {
        throw 'no fit';
      },
    });
    showImage();
    useCanvasStore.setState({ panelArrangement: arrangement });
    await canvas().autoArrangePanels();
    expect(canvas().panelArrangement).toBe(arrangement);
    expect(console.error).toHaveBeenCalledWith('Failed to calculate panel arrangement:', 'no fit');
  });

  it('renders a panel with its own size and its rectangle in whole pixels', async () => {
    const fake = resetStores({ prepare_canvas: preview('data:p1') });
    showImage();
    useCanvasStore.setState({ panelArrangement: arrangement, panelPreviewUrls: [null, null, null] });
    await canvas().refreshPanelPreview(1);
    const args = fake.callsOf('prepare_canvas')[0];
    expect(args.crop).toEqual({ x: 2011, y: 0, width: 2000, height: 2000 });
    expect(args).toMatchObject({ config: { widthMm: 400, heightMm: 400 }, currentPanelIndex: 1 });
    expect(args).not.toHaveProperty('fileName');
    expect(canvas().panelPreviewUrls).toEqual([null, 'data:p1', null]);
  });

  it('keeps the newest render of a panel', async () => {
    const fake = resetStores();
    const answers = fake.hold<PreviewResult>('prepare_canvas');
    showImage();
    useCanvasStore.setState({ panelArrangement: arrangement, panelPreviewUrls: [null, null, null] });
    const first = canvas().refreshPanelPreview(0);
    const second = canvas().refreshPanelPreview(0);
    answers[1].resolve(preview('data:new'));
    await second;
    answers[0].resolve(preview('data:old'));
    await first;
    expect(canvas().panelPreviewUrls[0]).toBe('data:new');
  });

  it('the print view renders the previewed panel at once', async () => {
    const fake = resetStores({ prepare_canvas: preview('data:p') });
    showImage();
    useCanvasStore.setState({ multiPanelEnabled: true, panelArrangement: arrangement, previewPanelIndex: 2 });
    canvas().setViewMode('print');
    await settle();
    expect(fake.callsOf('prepare_canvas')[0].currentPanelIndex).toBe(2);
  });
});

describe('magnifier render', () => {
  it('is dropped when the loupe was switched off meanwhile, and only the newest clears the wait', async () => {
    const fake = resetStores();
    const answers = fake.hold<PreviewResult>('prepare_canvas');
    showImage();
    useCanvasStore.setState({
      magnifierEnabled: true,
      outputInfo: { widthPx: 9000, heightPx: 6000, frameDepthPx: 0, backMarginPx: 0 },
    });
    const first = canvas().refreshMagnifierSource();
    expect(fake.callsOf('prepare_canvas')[0]).toMatchObject({ previewLongEdge: 6000, fullSource: true });
    const second = canvas().refreshMagnifierSource();
    answers[0].resolve(preview('data:m1'));
    await first;
    expect(canvas().magnifierLoading).toBe(true);
    canvas().setMagnifierEnabled(false);
    answers[1].resolve(preview('data:m2'));
    await second;
    expect(canvas().magnifierSourceUrl).toBeNull();
    expect(canvas().magnifierLoading).toBe(false);
  });
});
