import { describe, expect, it } from 'vitest';
import { busyTextKey, displayedUrl, type ViewInputs } from './viewContent';

const BASE: ViewInputs = {
  viewMode: 'source',
  multiPanel: false,
  previewPanelIndex: 0,
  printPreviewUrl: null,
  panelPreviewUrls: [],
  assemblyPreviewUrl: null,
  sourcePreviewUrl: 'data:source',
  thumbnailUrl: 'data:thumb',
  isLoading: false,
  isThumbnailLoading: false,
  isPrintPreviewLoading: false,
  isAssemblyLoading: false,
};

describe('the picture shown', () => {
  it.each<[string, Partial<ViewInputs>, string | null]>([
    ['the source preview in the source view', { printPreviewUrl: 'data:print' }, 'data:source'],
    ['the thumbnail until the source preview exists', { sourcePreviewUrl: null }, 'data:thumb'],
    ['the print preview in the print view', { viewMode: 'print', printPreviewUrl: 'data:print' }, 'data:print'],
    ['the source standing in for a missing print preview', { viewMode: 'print' }, 'data:source'],
    [
      'the chosen panel in multi-panel mode',
      {
        viewMode: 'print',
        multiPanel: true,
        previewPanelIndex: 1,
        printPreviewUrl: 'data:print',
        panelPreviewUrls: ['data:p0', 'data:p1'],
      },
      'data:p1',
    ],
    [
      'the source for a panel not rendered yet',
      { viewMode: 'print', multiPanel: true, previewPanelIndex: 1, panelPreviewUrls: ['data:p0'] },
      'data:source',
    ],
    [
      'the assembly in the assembly view',
      { viewMode: 'assembly', assemblyPreviewUrl: 'data:assembly' },
      'data:assembly',
    ],
    ['nothing without any preview', { sourcePreviewUrl: null, thumbnailUrl: null }, null],
  ])('%s', (_, patch, expected) => {
    expect(displayedUrl({ ...BASE, ...patch })).toBe(expected);
  });
});

describe('the busy state', () => {
  it.each<[string, Partial<ViewInputs>, string | null]>([
    ['idle', {}, null],
    ['loading the metadata', { isLoading: true, isPrintPreviewLoading: true }, 'status.loadingMeta'],
    ['waiting for a first thumbnail', { isThumbnailLoading: true, thumbnailUrl: null }, 'status.generatingPreview'],
    ['not while a thumbnail is shown', { isThumbnailLoading: true }, null],
    ['the first print preview', { viewMode: 'print', isPrintPreviewLoading: true }, 'canvas.creatingPreview'],
    [
      'not while an older print preview is shown',
      { viewMode: 'print', isPrintPreviewLoading: true, printPreviewUrl: 'data:old' },
      null,
    ],
    ['not for a print render in the source view', { isPrintPreviewLoading: true }, null],
    ['the first assembly view', { viewMode: 'assembly', isAssemblyLoading: true }, 'canvas.creatingAssembly'],
  ])('%s', (_, patch, expected) => {
    expect(busyTextKey({ ...BASE, ...patch })).toBe(expected);
  });
});
