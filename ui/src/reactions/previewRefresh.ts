// The preview follows the job: 400 ms after the last change of anything a render depends on, the
// view that is shown is rendered again (print, panel or assembly preview; the collage preview in
// collage mode). A burst of edits yields one render; in the source view nothing is rendered.

import { refreshCollagePreview } from '../previews/collagePreview';
import { refreshAssemblyPreview, refreshPanelPreview } from '../previews/multiPanelPreviews';
import { refreshPrintPreview } from '../previews/printPreview';
import { useCatalogueStore } from '../stores/catalogueStore';
import { useCollageStore } from '../stores/collageStore';
import { useFilmstripStore } from '../stores/filmstripStore';
import { useImageStore } from '../stores/imageStore';
import { useJobStore } from '../stores/jobStore';
import { usePreferencesStore } from '../stores/preferencesStore';
import { useShellStore } from '../stores/shellStore';
import { useViewStore } from '../stores/viewStore';
import { watch } from './watch';

export const PREVIEW_DELAY_MS = 400;

let timer: ReturnType<typeof setTimeout> | undefined;

export function schedulePreviewRefresh(): void {
  clearTimeout(timer);
  timer = undefined;
  if (useShellStore.getState().appMode === 'collage') {
    timer = setTimeout(() => void refreshCollagePreview(), PREVIEW_DELAY_MS);
    return;
  }
  // The view at scheduling time is the one rendered.
  const viewMode = useViewStore.getState().viewMode;
  if (viewMode !== 'print' && viewMode !== 'assembly') return;
  timer = setTimeout(() => {
    timer = undefined;
    if (!useImageStore.getState().info) return;
    if (viewMode === 'assembly') void refreshAssemblyPreview();
    else if (useJobStore.getState().settings.multiPanel.enabled) {
      void refreshPanelPreview(useViewStore.getState().previewPanelIndex);
    } else void refreshPrintPreview();
  }, PREVIEW_DELAY_MS);
}

export function cancelPreviewRefresh(): void {
  clearTimeout(timer);
  timer = undefined;
}

/** Everything the render of the current mode reads; the backside is not part of a preview. */
function renderInputs(): unknown[] {
  const s = useJobStore.getState().settings;
  const appMode = useShellStore.getState().appMode;
  const common = [appMode, s.config, s.markerConfig, s.edgeLabelConfig, s.selectedLogoProfile];
  if (appMode === 'collage') {
    const c = useCollageStore.getState();
    return [
      ...common,
      c.items,
      c.backgroundColor,
      c.backgroundImageId,
      c.backgroundPosX,
      c.backgroundPosY,
      c.backgroundScale,
      useFilmstripStore.getState().images,
    ];
  }
  const image = useImageStore.getState();
  return [
    ...common,
    s.crop,
    s.feather,
    s.multiPanel,
    image.info,
    image.sourcePreviewUrl,
    usePreferencesStore.getState().activeCalibrationProfileId,
    useCatalogueStore.getState().calibrationProfiles,
  ];
}

export function watchPreviewInputs(): () => void {
  const stop = watch(
    [
      useJobStore,
      useImageStore,
      usePreferencesStore,
      useCatalogueStore,
      useCollageStore,
      useFilmstripStore,
      useShellStore,
    ],
    renderInputs,
    schedulePreviewRefresh,
  );
  return () => {
    stop();
    cancelPreviewRefresh();
  };
}
