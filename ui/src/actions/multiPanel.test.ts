// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { PanelArrangement, PreviewResult } from '../core/types';
import { historyEntries } from '../history/undo';
import { refreshPanelPreview } from '../reactions/multiPanelPreviews';
import { settle } from '../testing/fakeCore';
import { resetStores, showImage } from '../testing/stores';
import { useJobStore } from '../stores/jobStore';
import { usePreviewStore } from '../stores/previewStore';
import { useViewStore } from '../stores/viewStore';
import { setWrapMethod } from './jobSettings';
import { autoArrangePanels, setMultiPanelEnabled } from './multiPanel';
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
