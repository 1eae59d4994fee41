// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { setMagnifierEnabled } from '../actions/viewMode';
import type { PreviewResult } from '../core/types';
import { calibrationProfile, imageInfo, resetStores, showImage } from '../testing/stores';
import { useCatalogueStore } from '../stores/catalogueStore';
import { useImageStore } from '../stores/imageStore';
import { useJobStore } from '../stores/jobStore';
import { usePreferencesStore } from '../stores/preferencesStore';
import { usePreviewStore } from '../stores/previewStore';
import { useStatusStore } from '../stores/statusStore';
import { useViewStore } from '../stores/viewStore';
import { refreshMagnifierSource, refreshPrintPreview } from './printPreview';

const previews = () => usePreviewStore.getState();
const preview = (url: string): PreviewResult => ({
  previewDataUrl: url,
  outputWidthPx: 7677,
  outputHeightPx: 5315,
  frameDepthPx: 295,
  backMarginPx: 295,
});
const profile = (factorLength: number, factorWidth: number) => calibrationProfile({ factorLength, factorWidth });

describe('print preview', () => {
  beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => {}));

  it('sends the job with a whole-pixel crop and stores the result', async () => {
    const fake = resetStores({ prepare_canvas: preview('data:p') });
    showImage();
    useJobStore.getState().change({ crop: { x: 12.6, y: 0.4, width: 3000.5, height: 2000 } });
    await refreshPrintPreview();
    const args = fake.callsOf('prepare_canvas').at(-1)!;
    expect(Object.keys(args)).toEqual([
      'imagePath',
      'config',
      'crop',
      'feather',
      'markerConfig',
      'edgeLabelConfig',
      'fileName',
      'logoProfile',
      'sourcePreview',
      'origWidth',
      'origHeight',
    ]);
    expect(args.crop).toEqual({ x: 13, y: 0, width: 3001, height: 2000 });
    expect(args).toMatchObject({
      imagePath: '/photos/a.jpg',
      fileName: 'a.jpg',
      sourcePreview: 'data:src',
      origWidth: 6000,
    });
    expect(previews()).toMatchObject({
      printPreviewUrl: 'data:p',
      isPrintPreviewLoading: false,
      outputInfo: { widthPx: 7677, heightPx: 5315, frameDepthPx: 295, backMarginPx: 295 },
    });
  });

  it('drops a result for an image that is no longer active', async () => {
    const fake = resetStores();
    const answers = fake.hold<PreviewResult>('prepare_canvas');
    showImage();
    const pending = refreshPrintPreview();
    showImage(imageInfo({ path: '/photos/b.jpg' }));
    answers[0].resolve(preview('data:late'));
    await pending;
    expect(previews().printPreviewUrl).toBeNull();
  });

  it('drops a result for a job that changed meanwhile, keeping the wait for the newer render', async () => {
    const fake = resetStores();
    const answers = fake.hold<PreviewResult>('prepare_canvas');
    showImage();
    usePreviewStore.getState().change({ printPreviewUrl: 'data:shown' });
    const pending = refreshPrintPreview();
    useJobStore.getState().changeCanvas({ frameDepthMm: 12 });
    answers[0].resolve(preview('data:old-job'));
    await pending;
    expect(previews()).toMatchObject({ printPreviewUrl: 'data:shown', isPrintPreviewLoading: true });
  });

  it('a new source preview of the same job does not drop the render', async () => {
    const fake = resetStores();
    const answers = fake.hold<PreviewResult>('prepare_canvas');
    showImage(imageInfo(), null);
    const pending = refreshPrintPreview();
    useImageStore.getState().setSourcePreview('data:src');
    answers[0].resolve(preview('data:p'));
    await pending;
    expect(previews().printPreviewUrl).toBe('data:p');
  });

  it('another active image drops the previews of the one before and its renders still running', async () => {
    const fake = resetStores();
    const answers = fake.hold<PreviewResult>('prepare_canvas');
    showImage();
    useViewStore.getState().setMagnifierEnabled(true);
    usePreviewStore.getState().change({
      printPreviewUrl: 'data:a',
      magnifierSourceUrl: 'data:a-sharp',
      outputInfo: { widthPx: 9000, heightPx: 6000, frameDepthPx: 0, backMarginPx: 0 },
      panelPreviewUrls: ['data:a-panel-1', null, 'data:a-panel-3'],
      assemblyPreviewUrl: 'data:a-assembly',
      isAssemblyLoading: true,
    });
    const sharp = refreshMagnifierSource();
    showImage(imageInfo({ path: '/photos/b.jpg' }));
    expect(previews()).toMatchObject({
      printPreviewUrl: null,
      magnifierSourceUrl: null,
      magnifierLoading: false,
      outputInfo: null,
      panelPreviewUrls: [null, null, null],
      assemblyPreviewUrl: null,
      isAssemblyLoading: false,
    });
    answers[0].resolve(preview('data:a-late'));
    await sharp;
    expect(previews()).toMatchObject({ magnifierSourceUrl: null, magnifierLoading: false });
  });

  it('keeps the newest of two overlapping renders', async () => {
    const fake = resetStores();
    const answers = fake.hold<PreviewResult>('prepare_canvas');
    showImage();
    const first = refreshPrintPreview();
    const second = refreshPrintPreview();
    answers[1].resolve(preview('data:new'));
    await second;
    answers[0].resolve(preview('data:old'));
    await first;
    expect(previews()).toMatchObject({ printPreviewUrl: 'data:new', isPrintPreviewLoading: false });
  });

  it('on failure keeps the old preview, ends the wait and says so in the status bar', async () => {
    resetStores({
      prepare_canvas: () => {
        throw 'boom';
      },
    });
    showImage();
    usePreviewStore.getState().change({ printPreviewUrl: 'data:old' });
    await refreshPrintPreview();
    expect(previews()).toMatchObject({ printPreviewUrl: 'data:old', isPrintPreviewLoading: false });
    expect(console.error).toHaveBeenCalledWith('Print preview failed:', 'boom');
    expect(useStatusStore.getState().failure).toEqual({ kind: 'printPreview', detail: 'boom' });
  });

  it.each([
    [1.001, 1.0, undefined, true],
    [1.0004, 1.0, undefined, false],
    [1.001, 1.0, false, false],
    [1.0, 1.0, true, true],
  ])('factors %f / %f with explicit flag %j render the print direction: %s', async (fl, fw, explicit, shown) => {
    const fake = resetStores({ prepare_canvas: preview('data:p') });
    showImage();
    useCatalogueStore.getState().setCalibrationProfiles([profile(fl, fw)]);
    usePreferencesStore.getState().setActiveCalibrationProfileId('p1');
    const markers = useJobStore.getState().settings.markerConfig;
    useJobStore.getState().change({ markerConfig: { ...markers, showPrintDirection: explicit } });
    await refreshPrintPreview();
    const sent = fake.callsOf('prepare_canvas').at(-1)!.markerConfig as { showPrintDirection: boolean };
    expect(sent.showPrintDirection).toBe(shown);
  });
});

describe('magnifier render', () => {
  it('is dropped when the loupe was switched off meanwhile, and only the newest clears the wait', async () => {
    const fake = resetStores();
    const answers = fake.hold<PreviewResult>('prepare_canvas');
    showImage();
    useViewStore.getState().setMagnifierEnabled(true);
    usePreviewStore
      .getState()
      .change({ outputInfo: { widthPx: 9000, heightPx: 6000, frameDepthPx: 0, backMarginPx: 0 } });
    const first = refreshMagnifierSource();
    expect(fake.callsOf('prepare_canvas')[0]).toMatchObject({ previewLongEdge: 6000, fullSource: true });
    const second = refreshMagnifierSource();
    answers[0].resolve(preview('data:m1'));
    await first;
    expect(previews().magnifierLoading).toBe(true);
    setMagnifierEnabled(false);
    answers[1].resolve(preview('data:m2'));
    await second;
    expect(previews()).toMatchObject({ magnifierSourceUrl: null, magnifierLoading: false });
  });

  it('is dropped when the job changed meanwhile, and not asked for while a newer preview renders', async () => {
    const fake = resetStores();
    const answers = fake.hold<PreviewResult>('prepare_canvas');
    showImage();
    useViewStore.getState().setMagnifierEnabled(true);
    usePreviewStore.getState().change({ printPreviewUrl: 'data:p' });
    const pending = refreshMagnifierSource();
    useJobStore.getState().change({ feather: 9 });
    answers[0].resolve(preview('data:m'));
    await pending;
    expect(previews()).toMatchObject({ magnifierSourceUrl: null, magnifierLoading: false });

    usePreviewStore.getState().change({ isPrintPreviewLoading: true });
    await refreshMagnifierSource();
    expect(fake.callsOf('prepare_canvas')).toHaveLength(1);
  });

  it.each([
    [null, 3000],
    [{ widthPx: 1000, heightPx: 800, frameDepthPx: 0, backMarginPx: 0 }, 2500],
    [{ widthPx: 3000, heightPx: 4000, frameDepthPx: 0, backMarginPx: 0 }, 4000],
  ])('with output %j renders a long edge of %i', async (outputInfo, longEdge) => {
    const fake = resetStores({ prepare_canvas: preview('data:m') });
    showImage();
    useViewStore.getState().setMagnifierEnabled(true);
    usePreviewStore.getState().change({ outputInfo });
    await refreshMagnifierSource();
    expect(fake.callsOf('prepare_canvas')[0].previewLongEdge).toBe(longEdge);
    expect(previews().magnifierSourceUrl).toBe('data:m');
  });
});
