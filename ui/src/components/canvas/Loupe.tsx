// The loupe: a round lens that follows the pointer over the print preview and magnifies it, from
// the core's sharper render once that has arrived (the preview stands in until then, at the same
// place). The wheel changes the zoom; it starts at 3.5× each time the loupe appears.

import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { Bounds } from '../../geometry/imageBounds';
import { LENS_DIAMETER_PX, ZOOM_START, lensBackground, zoomStep } from '../../geometry/printView';
import { NOTICE_PILL } from './PrintOverlays';

interface Pointer {
  px: number;
  py: number;
  clientX: number;
  clientY: number;
}

const ACCENT = '#c49a5c';

export function Loupe({
  imgBounds,
  displayUrl,
  sourceUrl,
  loading,
  onNeedSource,
}: {
  imgBounds: Bounds;
  displayUrl: string;
  sourceUrl: string | null;
  loading: boolean;
  onNeedSource: () => void;
}) {
  const { t } = useTranslation();
  const [pointer, setPointer] = useState<Pointer | null>(null);
  const [zoom, setZoom] = useState(ZOOM_START);
  const layer = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const el = layer.current;
    if (!el) return;
    const wheel = (e: WheelEvent) => {
      e.preventDefault();
      setZoom((z) => zoomStep(z, e.deltaY));
    };
    el.addEventListener('wheel', wheel, { passive: false });
    return () => el.removeEventListener('wheel', wheel);
  }, []);

  const r = LENS_DIAMETER_PX / 2;
  const bg = pointer && lensBackground(imgBounds.w, imgBounds.h, pointer.px, pointer.py, zoom);
  return (
    <>
      <div
        ref={layer}
        data-testid="loupe-layer"
        onPointerMove={(e) => {
          const box = e.currentTarget.getBoundingClientRect();
          setPointer({ px: e.clientX - box.left, py: e.clientY - box.top, clientX: e.clientX, clientY: e.clientY });
          // A render that failed is asked for again on the next move.
          if (!sourceUrl && !loading) onNeedSource();
        }}
        onPointerLeave={() => setPointer(null)}
        style={{
          position: 'absolute',
          left: imgBounds.x,
          top: imgBounds.y,
          width: imgBounds.w,
          height: imgBounds.h,
          cursor: 'crosshair',
          zIndex: 1,
        }}
      />
      {pointer && bg ? (
        <div
          data-testid="loupe-lens"
          style={{
            position: 'fixed',
            left: pointer.clientX - r,
            top: pointer.clientY - r,
            width: LENS_DIAMETER_PX,
            height: LENS_DIAMETER_PX,
            borderRadius: '50%',
            overflow: 'hidden',
            zIndex: 1000,
            pointerEvents: 'none',
            border: `2px solid ${ACCENT}`,
            boxShadow: '0 6px 24px rgba(0,0,0,0.45)',
            backgroundColor: '#ffffff',
            backgroundImage: `url("${sourceUrl ?? displayUrl}")`,
            backgroundRepeat: 'no-repeat',
            backgroundSize: `${bg.width}px ${bg.height}px`,
            // The border sits inside the box: the picture is placed from the padding edge.
            backgroundPosition: `${bg.left - 2}px ${bg.top - 2}px`,
          }}
        >
          <div style={{ ...hair, left: r - 2, top: 0, bottom: 0, width: 1 }} />
          <div style={{ ...hair, top: r - 2, left: 0, right: 0, height: 1 }} />
          {loading && (
            <div
              data-testid="loupe-loading"
              style={{
                position: 'absolute',
                left: '68%',
                top: '68%',
                width: 42,
                height: 42,
                borderRadius: '50%',
                background: 'rgba(20,22,28,0.72)',
                display: 'flex',
                alignItems: 'center',
                justifyContent: 'center',
              }}
            >
              <span
                style={{
                  width: 24,
                  height: 24,
                  borderRadius: '50%',
                  border: '3px solid rgba(255,255,255,0.25)',
                  borderTopColor: ACCENT,
                  animation: 'spin 0.8s linear infinite',
                }}
              />
            </div>
          )}
          <div
            data-testid="loupe-zoom"
            style={{
              position: 'absolute',
              bottom: 8,
              left: '50%',
              transform: 'translateX(-50%)',
              padding: '1px 6px',
              borderRadius: 4,
              fontSize: 10,
              fontWeight: 700,
              color: '#ffffff',
              background: 'rgba(0,0,0,0.6)',
            }}
          >
            {`${zoom.toFixed(1)}×`}
          </div>
        </div>
      ) : (
        <div data-testid="loupe-hint" style={{ ...NOTICE_PILL, bottom: 12, color: 'var(--tvq-text-secondary)' }}>
          {t('canvas.magnifierHint')}
        </div>
      )}
    </>
  );
}

const hair = { position: 'absolute', background: 'rgba(196,154,92,0.5)', pointerEvents: 'none' } as const;
