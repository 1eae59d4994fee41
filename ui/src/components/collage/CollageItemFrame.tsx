// One picture frame of the collage editor: its picture cut by its crop, border, shadow, outline,
// number and resolution badges, and while active its eight resize and four rotation handles.

import type {
  CSSProperties,
  MouseEvent as ReactMouseEvent,
  PointerEvent as ReactPointerEvent,
  WheelEvent as ReactWheelEvent,
} from 'react';
import { dpiColor, effectiveDpi, pictureLayout, shadowCssColor, shownCrop } from '../../collage/frameGeometry';
import { RESIZE_HANDLES, type ResizeHandle } from '../../collage/snapping';
import type { CollageItem } from '../../stores/collageStore';
import type { FilmstripImage } from '../../stores/filmstripStore';

export type FrameGrip = 'body' | `resize-${ResizeHandle}` | `rotate-${'nw' | 'ne' | 'se' | 'sw'}`;

export interface FrameLook {
  active: boolean;
  selected: boolean;
  dropTarget: boolean;
  /** While the background is adjusted, frames are faint and let the pointer through. */
  faded: boolean;
}

interface Props {
  item: CollageItem;
  /** Its place in the drawing order, counting from 1. */
  number: number;
  /** Pixels per millimetre. */
  scale: number;
  image: FilmstripImage | null;
  look: FrameLook;
  onGrip(e: ReactPointerEvent, item: CollageItem, grip: FrameGrip): void;
  onDoubleClick(e: ReactMouseEvent, item: CollageItem): void;
  onContextMenu(e: ReactMouseEvent, item: CollageItem): void;
  onWheel(e: ReactWheelEvent, item: CollageItem): void;
}

const HANDLE = 8;
const ROTATE = 14;
const RESIZE_CURSORS: Record<ResizeHandle, string> = {
  n: 'ns-resize',
  s: 'ns-resize',
  e: 'ew-resize',
  w: 'ew-resize',
  ne: 'nesw-resize',
  sw: 'nesw-resize',
  nw: 'nwse-resize',
  se: 'nwse-resize',
};
const ROTATE_CURSOR =
  "url(\"data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='20' height='20'%3E%3Cpath d='M15 6a7 7 0 1 0 1.5 6' fill='none' stroke='black' stroke-width='3'/%3E%3Cpath d='M15 6a7 7 0 1 0 1.5 6' fill='none' stroke='white' stroke-width='1.5'/%3E%3Cpath d='M12 2l4 4-5 1z' fill='white' stroke='black' stroke-width='0.8'/%3E%3C/svg%3E\") 10 10, crosshair";

function handleStyle(handle: ResizeHandle, w: number, h: number): CSSProperties {
  const half = HANDLE / 2;
  const base: CSSProperties = { position: 'absolute', cursor: RESIZE_CURSORS[handle] };
  if (handle.length === 2) {
    return {
      ...base,
      width: HANDLE,
      height: HANDLE,
      left: (handle.includes('w') ? 0 : w) - half,
      top: (handle.includes('n') ? 0 : h) - half,
      background: 'var(--tvq-accent)',
      border: '1px solid var(--tvq-bg-deep)',
      borderRadius: 2,
      zIndex: 3,
    };
  }
  // Edge strips leave 8 px free at each end and are at least 4 px long.
  const along = (size: number) => Math.max(4, size - 2 * HANDLE);
  return handle === 'n' || handle === 's'
    ? { ...base, left: HANDLE, width: along(w), height: HANDLE, top: (handle === 'n' ? 0 : h) - half, zIndex: 2 }
    : { ...base, top: HANDLE, height: along(h), width: HANDLE, left: (handle === 'w' ? 0 : w) - half, zIndex: 2 };
}

function rotateStyle(corner: 'nw' | 'ne' | 'se' | 'sw', w: number, h: number): CSSProperties {
  return {
    position: 'absolute',
    width: ROTATE,
    height: ROTATE,
    left: corner.includes('w') ? -16 : w + 2,
    top: corner.includes('n') ? -16 : h + 2,
    cursor: ROTATE_CURSOR,
    zIndex: 2,
  };
}

function outline(look: FrameLook): string {
  if (look.dropTarget) return '2.5px solid var(--tvq-blue)';
  if (look.active) return '2px solid var(--tvq-accent)';
  if (look.selected) return '2px solid var(--tvq-blue)';
  return '1px solid rgba(255, 255, 255, 0.3)';
}

export function CollageItemFrame({
  item,
  number,
  scale: R,
  image,
  look,
  onGrip,
  onDoubleClick,
  onContextMenu,
  onWheel,
}: Props) {
  const w = item.widthMm * R;
  const h = item.heightMm * R;
  const size = image?.info ? { width: image.info.width, height: image.info.height } : null;
  const url = image?.sourcePreviewUrl ?? image?.thumbnailUrl ?? null;
  const crop = size ? shownCrop(item.cropRect, size.width, size.height, item.widthMm, item.heightMm) : null;
  const layout = crop && size ? pictureLayout(crop, size.width, size.height, w, h) : null;
  const dpi = crop ? effectiveDpi(crop, item.widthMm, item.heightMm) : 0;
  const grip = (g: FrameGrip) => (e: ReactPointerEvent) => {
    // A handle's press is not also the frame body's.
    if (g !== 'body') e.stopPropagation();
    onGrip(e, item, g);
  };

  return (
    <div
      data-collage-frame-id={item.id}
      onPointerDown={grip('body')}
      onDoubleClick={(e) => onDoubleClick(e, item)}
      onContextMenu={(e) => onContextMenu(e, item)}
      onWheel={(e) => onWheel(e, item)}
      style={{
        position: 'absolute',
        left: item.x * R,
        top: item.y * R,
        width: w,
        height: h,
        opacity: look.faded ? 0.15 : item.opacity,
        pointerEvents: look.faded ? 'none' : 'auto',
        transform: item.rotation ? `rotate(${item.rotation}deg)` : undefined,
        outline: outline(look),
        background: look.dropTarget ? 'rgba(74, 144, 217, 0.18)' : undefined,
        boxShadow: item.shadow
          ? `${item.shadow.offsetX * R}px ${item.shadow.offsetY * R}px ${item.shadow.blur * R}px ${shadowCssColor(item.shadow.color)}`
          : undefined,
        cursor: 'move',
        touchAction: 'none',
        userSelect: 'none',
      }}
    >
      <div style={{ position: 'absolute', inset: 0, overflow: 'hidden' }}>
        {url && layout ? (
          <img
            src={url}
            alt=""
            draggable={false}
            style={{ position: 'absolute', ...layout, maxWidth: 'none', pointerEvents: 'none' }}
          />
        ) : (
          <div
            data-testid="empty-frame"
            style={{
              position: 'absolute',
              inset: 0,
              background: 'rgba(250, 250, 250, 0.92)',
              border: '1px dashed rgba(0, 0, 0, 0.35)',
              display: 'flex',
              alignItems: 'center',
              justifyContent: 'center',
              color: 'rgba(0, 0, 0, 0.45)',
              fontSize: Math.max(12, 0.25 * Math.min(w, h)),
              lineHeight: 1,
            }}
          >
            +
          </div>
        )}
        {item.border && item.border.widthMm > 0 && (
          <div
            style={{
              position: 'absolute',
              inset: 0,
              border: `${item.border.widthMm * R}px solid ${item.border.color}`,
              boxSizing: 'border-box',
              pointerEvents: 'none',
            }}
          />
        )}
      </div>
      <div
        style={{
          position: 'absolute',
          left: 3,
          top: 3,
          minWidth: 16,
          padding: '0 4px',
          borderRadius: 8,
          fontSize: 10,
          fontWeight: 600,
          textAlign: 'center',
          background: look.active ? 'var(--tvq-accent)' : 'rgba(0, 0, 0, 0.55)',
          color: look.active ? 'var(--tvq-accent-text)' : '#fff',
          pointerEvents: 'none',
        }}
      >
        {number}
      </div>
      {w > 50 && h > 30 && (
        <div
          style={{
            position: 'absolute',
            right: 3,
            bottom: 3,
            display: 'flex',
            gap: 6,
            alignItems: 'center',
            padding: '1px 5px',
            borderRadius: 4,
            fontSize: 10,
            background: 'rgba(0, 0, 0, 0.55)',
            color: '#fff',
            pointerEvents: 'none',
            whiteSpace: 'nowrap',
          }}
        >
          {dpi > 0 && <span style={{ color: dpiColor(dpi) }}>● {dpi} DPI</span>}
          <span>
            {Math.round(item.widthMm)}×{Math.round(item.heightMm)}mm
          </span>
        </div>
      )}
      {look.active && !look.faded && (
        <>
          {RESIZE_HANDLES.map((handle) => (
            <div
              key={handle}
              data-handle={`resize-${handle}`}
              onPointerDown={grip(`resize-${handle}`)}
              style={handleStyle(handle, w, h)}
            />
          ))}
          {(['nw', 'ne', 'se', 'sw'] as const).map((corner) => (
            <div
              key={corner}
              data-handle={`rotate-${corner}`}
              onPointerDown={grip(`rotate-${corner}`)}
              style={rotateStyle(corner, w, h)}
            />
          ))}
        </>
      )}
    </div>
  );
}
