// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import type { QualityReport } from '../core/types';
import { settle } from '../testing/fakeCore';
import { resetStores, showImage } from '../testing/stores';
import { useImageStore } from '../stores/imageStore';
import { useJobStore } from '../stores/jobStore';
import { usePreviewStore } from '../stores/previewStore';
import { useViewStore } from '../stores/viewStore';
import { refreshQuality } from './quality';

const report = (dpi: number) => ({ effectiveDpi: dpi }) as QualityReport;

describe('quality check', () => {
  it('follows the crop in whole pixels, or the whole image without a crop', async () => {
    const fake = resetStores({ check_quality: report(1) });
    showImage();
    await settle();
    useJobStore.getState().change({ crop: { x: 0, y: 0, width: 1000.4, height: 666.6 } });
    await settle();
    // A change the check does not read asks nothing.
    useJobStore.getState().change({ feather: 9 });
    await settle();
    expect(fake.callsOf('check_quality').map((a) => [a.imageWidth, a.imageHeight])).toEqual([
      [6000, 4000],
      [1000, 667],
    ]);
  });

  it('keeps the newest answer when an older one arrives later', async () => {
    const fake = resetStores();
    const answers = fake.hold<QualityReport>('check_quality');
    showImage();
    const first = refreshQuality();
    const second = refreshQuality();
    answers.at(-1)!.resolve(report(200));
    await second;
    // The older ones, also the check showing the image asked for, arrive after it.
    for (const answer of answers.slice(0, -1)) answer.resolve(report(50));
    await first;
    expect(usePreviewStore.getState().qualityReport?.effectiveDpi).toBe(200);
  });

  it('without an image the report is cleared, also when the last answer for the image comes later', async () => {
    const fake = resetStores({ check_quality: report(150) });
    showImage();
    await settle();
    expect(usePreviewStore.getState().qualityReport).not.toBeNull();
    const answers = fake.hold<QualityReport>('check_quality');
    useJobStore.getState().change({ crop: { x: 0, y: 0, width: 100, height: 100 } });
    useImageStore.getState().loadFailed('unreadable');
    answers[0].resolve(report(20));
    await settle();
    expect(usePreviewStore.getState().qualityReport).toBeNull();
  });

  it('checks the active panel with its own size in multi-panel mode', async () => {
    const fake = resetStores({ check_quality: report(1) });
    showImage();
    useViewStore.getState().setActivePanelIndex(1);
    useJobStore.getState().changeMultiPanel({
      enabled: true,
      config: {
        panels: [
          { index: 0, widthMm: 400, heightMm: 400 },
          { index: 1, widthMm: 300, heightMm: 500 },
        ],
        layout: { type: 'horizontal' },
        gapMm: 0,
      },
      arrangement: {
        rects: [
          { index: 0, x: 0, y: 0, width: 1000, height: 1000 },
          { index: 1, x: 1000, y: 0, width: 600.5, height: 1000.4 },
        ],
        groupX: 0,
        groupY: 0,
        groupWidth: 1600,
        groupHeight: 1000,
      },
    });
    await settle();
    expect(fake.callsOf('check_quality').at(-1)).toMatchObject({
      imageWidth: 601,
      imageHeight: 1000,
      config: { widthMm: 300, heightMm: 500, frameDepthMm: 25 },
    });
  });
});
