// The crop over the source preview: what lies outside is dimmed; the rectangle shows thirds
// lines, four corner handles and the expected print resolution. Dragging the rectangle moves it,
// a handle resizes it (shown while dragging, stored on release), the wheel zooms about its centre
// and Alt with a press anywhere in the view pans a stored crop. Each drag or pan is one undo step;
// Escape during it puts the crop back.

import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { zoomCropByWheel } from '../../actions/cropEditor';
import { setCrop } from '../../actions/jobSettings';
import type { CropRect } from '../../core/types';
import {
  cropFrame,
  moveCrop,
  panCrop,
  resizeCrop,
  screenMapping,
  toScreen,
  type CornerHandle,
} from '../../geometry/cropEditor';
import type { Bounds } from '../../geometry/imageBounds';
import { begin, cancel, commit } from '../../history/undo';
import { followPointer } from './followPointer';
import { ResolutionBadge } from './ResolutionBadge';
import { useImageStore } from '../../stores/imageStore';
import { useJobStore } from '../../stores/jobStore';
import { usePreviewStore } from '../../stores/previewStore';

type DragMode = 'move' | CornerHandle;

const CORNERS: readonly CornerHandle[] = ['nw', 'ne', 'sw', 'se'];
const HANDLE_PX = 8;

export function CropEditor({ bounds, container }: { bounds: Bounds; container: HTMLElement | null }) {
  const info = useImageStore((s) => s.info);
  const widthMm = useJobStore((s) => s.settings.config.widthMm);
  const heightMm = useJobStore((s) => s.settings.config.heightMm);
  const stored = useJobStore((s) => s.settings.crop);
  const dpi = usePreviewStore((s) => s.qualityReport?.actualExportDpi ?? 0);
  const [draft, setDraft] = useState<CropRect | null>(null);
  const [dragMode, setDragMode] = useState<DragMode | null>(null);

  const mapping = screenMapping(bounds, info);
  const scale = useRef(0);
  useEffect(() => {
    scale.current = mapping?.scale ?? 0;
  });

  // The wheel and the Alt-press act on the whole view area, not only on the rectangle.
  useEffect(() => {
    if (!container) return;
    const wheel = (e: WheelEvent) => {
      e.preventDefault();
      zoomCropByWheel(e.deltaY);
    };
    const press = (e: PointerEvent) => {
      if (!e.altKey || e.button !== 0) return;
      e.preventDefault();
      e.stopPropagation();
      const info = useImageStore.getState().info;
      // Only a crop the user has set is panned.
      const start = useJobStore.getState().settings.crop;
      if (!info || !start || !(scale.current > 0)) return;
      const s = scale.current;
      begin('setCrop');
      followPointer(
        (m) => {
          const next = panCrop(start, m.clientX - e.clientX, m.clientY - e.clientY, s, info);
          if (next) setCrop(next);
        },
        () => commit(),
        () => cancel(),
      );
    };
    container.addEventListener('wheel', wheel, { passive: false });
    container.addEventListener('pointerdown', press, true);
    return () => {
      container.removeEventListener('wheel', wheel);
      container.removeEventListener('pointerdown', press, true);
    };
  }, [container]);

  const context = cropFrame(info, { widthMm, heightMm }, stored);
  const shown = draft ?? context?.crop ?? null;
  if (!mapping || !context || !shown) return null;
  const rect = toScreen(shown, mapping);
  if (rect.w <= 2 || rect.h <= 2) return null;

  const startDrag = (mode: DragMode) => (e: ReactPointerEvent) => {
    if (e.button !== 0 || e.altKey || !context.crop) return;
    e.preventDefault();
    e.stopPropagation();
    const start = context.crop;
    const s = mapping.scale;
    const result = (p: PointerEvent) => {
      const dx = (p.clientX - e.clientX) / s;
      const dy = (p.clientY - e.clientY) / s;
      return mode === 'move'
        ? moveCrop(start, dx, dy, context.image, context.k)
        : resizeCrop(mode, start, dx, dy, context.image, context.k);
    };
    const end = () => {
      setDraft(null);
      setDragMode(null);
    };
    begin('setCrop');
    setDragMode(mode);
    followPointer(
      (p) => setDraft(result(p)),
      (p) => {
        const next = result(p);
        if (next) setCrop(next);
        commit();
        end();
      },
      () => {
        cancel();
        end();
      },
    );
  };

  return (
    <div data-testid="crop-editor" style={{ position: 'absolute', inset: 0, pointerEvents: 'none' }}>
      <div
        data-testid="crop-rect"
        onPointerDown={startDrag('move')}
        style={{
          position: 'absolute',
          left: rect.x,
          top: rect.y,
          width: rect.w,
          height: rect.h,
          border: '1px solid var(--tvq-accent)',
          // The dimming: everything outside the rectangle, clipped by the view.
          boxShadow: '0 0 0 9999px rgba(28,30,38,0.6)',
          cursor: dragMode === 'move' ? 'grabbing' : 'grab',
          pointerEvents: 'auto',
          touchAction: 'none',
        }}
      >
        {[1 / 3, 2 / 3].map((f) => (
          <div key={`v${f}`} style={{ ...thirdLine, left: `${f * 100}%`, top: 0, bottom: 0, width: 1 }} />
        ))}
        {[1 / 3, 2 / 3].map((f) => (
          <div key={`h${f}`} style={{ ...thirdLine, top: `${f * 100}%`, left: 0, right: 0, height: 1 }} />
        ))}
        {CORNERS.map((corner) => (
          <div
            key={corner}
            data-testid={`crop-handle-${corner}`}
            onPointerDown={startDrag(corner)}
            style={{
              position: 'absolute',
              width: HANDLE_PX,
              height: HANDLE_PX,
              borderRadius: 1,
              background: 'var(--tvq-accent)',
              left: corner.endsWith('w') ? -HANDLE_PX / 2 : undefined,
              right: corner.endsWith('e') ? -HANDLE_PX / 2 : undefined,
              top: corner.startsWith('n') ? -HANDLE_PX / 2 : undefined,
              bottom: corner.startsWith('s') ? -HANDLE_PX / 2 : undefined,
              cursor: `${corner}-resize`,
            }}
          />
        ))}
        <ResolutionBadge dpi={dpi} widthMm={widthMm} heightMm={heightMm} testIdPrefix="crop" />
      </div>
    </div>
  );
}

const thirdLine = {
  position: 'absolute',
  background: 'var(--tvq-accent)',
  opacity: 0.2,
  pointerEvents: 'none',
} as const;
