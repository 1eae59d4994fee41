// The edits of the job settings that the sidebar sections, the crop editor, the menu and the
// shortcuts make: each one undo step, named after what it changes. A new size or orientation
// re-centres the crop on the active image; the multi-panel layout follows the frame depth, the
// overlap and the wrap.

import type { BacksideConfig, CropRect, EdgeLabelConfig, LogoProfile, MarkerConfig, WrapMethod } from '../core/types';
import { aspectOf, centeredCrop } from '../geometry/crop';
import { record, type StepId } from '../history/undo';
import { useImageStore } from '../stores/imageStore';
import { useJobStore } from '../stores/jobStore';
import { useViewStore } from '../stores/viewStore';
import { autoArrangePanels } from './multiPanel';

const job = () => useJobStore.getState();

/** Centred crop of the active image at the aspect of the given face, null without image. */
export function centeredCropForActiveImage(widthMm: number, heightMm: number): CropRect | null {
  const info = useImageStore.getState().info;
  return info ? centeredCrop(info.width, info.height, aspectOf(widthMm, heightMm)) : null;
}

/** The panels follow the frame and the overlap (the answer joins the edit's undo step). */
function rearrangePanels(step: StepId | null): void {
  if (job().settings.multiPanel.enabled) void autoArrangePanels(step);
}

export function setSize(widthMm: number, heightMm: number): void {
  record('setSize', () =>
    job().change({
      config: { ...job().settings.config, widthMm, heightMm },
      crop: centeredCropForActiveImage(widthMm, heightMm),
    }),
  );
}

export function swapOrientation(): void {
  record('swapOrientation', () => {
    const { config } = job().settings;
    job().change({
      config: { ...config, widthMm: config.heightMm, heightMm: config.widthMm },
      crop: centeredCropForActiveImage(config.heightMm, config.widthMm),
    });
  });
}

export function setFrameDepth(mm: number): void {
  rearrangePanels(record('setFrameDepth', () => job().changeCanvas({ frameDepthMm: mm })));
}

export function setOverlap(mm: number): void {
  rearrangePanels(record('setOverlap', () => job().changeCanvas({ overlapMm: mm })));
}

export function setBackMargin(mm: number): void {
  record('setBackMargin', () => job().changeCanvas({ backMarginMm: mm }));
}

export function setWrapMethod(method: WrapMethod): void {
  const step = record('setWrapMethod', () => job().changeCanvas({ wrapMethod: method }));
  // The image wrap leaves part of the picture on the sides: show what stays on the face.
  useViewStore.getState().setHighlightVisible(method.type === 'imageWrap');
  rearrangePanels(step);
}

export function setFeather(n: number): void {
  record('setFeather', () => job().change({ feather: n }));
}

export function setCrop(rect: CropRect | null): void {
  record('setCrop', () => job().change({ crop: rect }));
}

export function resetCrop(): void {
  record('resetCrop', () => {
    const { widthMm, heightMm } = job().settings.config;
    job().change({ crop: centeredCropForActiveImage(widthMm, heightMm) });
  });
}

export function setMarkerConfig(markerConfig: MarkerConfig): void {
  record('setMarkerConfig', () => job().change({ markerConfig }));
}

export function setEdgeLabelConfig(edgeLabelConfig: EdgeLabelConfig): void {
  record('setEdgeLabelConfig', () => job().change({ edgeLabelConfig }));
}

export function setBacksideConfig(backsideConfig: BacksideConfig): void {
  record('setBacksideConfig', () => job().change({ backsideConfig }));
}

export function setSelectedLogoProfile(profile: LogoProfile | null): void {
  record('setSelectedLogoProfile', () => job().change({ selectedLogoProfile: profile }));
}
