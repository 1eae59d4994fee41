// The canvas area of the collage mode: the face to scale with its background, grid, padding and
// guides, the frames with their handles, the marquee, drops from the image strip, background
// adjusting, the context menus, the template strip, and the switch to the print preview.

import {
  useEffect,
  useMemo,
  useRef,
  useState,
  type MouseEvent as ReactMouseEvent,
  type PointerEvent as ReactPointerEvent,
  type WheelEvent as ReactWheelEvent,
} from 'react';
import { useTranslation } from 'react-i18next';
import {
  activateCollageFrame,
  assignCollageImage,
  beginCollageGesture,
  cancelCollageGesture,
  duplicateSelectedCollageItems,
  endCollageGesture,
  fillFrameFromFile,
  moveSelectedCollageItems,
  removeSelectedCollageItems,
  setCollageBackgroundImage,
  setCollageEditingBackground,
  setCollageItemCrop,
  setCollageViewMode,
} from '../../actions/collage';
import {
  dragBackground,
  dragRotation,
  drawingOrder,
  editorScale,
  frameAt,
  gridLineColor,
  overlaps,
  panCrop,
  pointerAngle,
  shownCrop,
  wheelBackgroundScale,
  wheelZoomCrop,
} from '../../collage/frameGeometry';
import {
  NO_GUIDES,
  resizeFrame,
  snapMove,
  type Guides,
  type ResizeHandle,
  type SnapSettings,
} from '../../collage/snapping';
import { useCollageStore, type CollageItem } from '../../stores/collageStore';
import { useFilmstripStore, type FilmstripImage } from '../../stores/filmstripStore';
import { useJobStore } from '../../stores/jobStore';
import { useShellStore } from '../../stores/shellStore';
import { followPointer } from '../canvas/followPointer';
import { CollageContextMenu, type CollageMenuRequest } from './CollageContextMenu';
import { CollageItemFrame, type FrameGrip } from './CollageItemFrame';
import { CollagePreviewPane } from './CollagePreviewPane';
import { CollageTemplateStrip } from './CollageTemplateStrip';

const MARQUEE_MIN_PX = 3;

/** A collage gesture lasts while the collage is edited. */
const inCollage = () => useShellStore.getState().appMode === 'collage';

function isTextInput(target: EventTarget | null): boolean {
  return target instanceof HTMLElement && ['INPUT', 'TEXTAREA', 'SELECT'].includes(target.tagName);
}

/** A dialog over the page takes the keys: the frames behind it are not edited blind. */
function dialogOpen(): boolean {
  return document.querySelector('[aria-modal="true"]') !== null;
}

function ViewSwitch() {
  const { t } = useTranslation();
  const mode = useCollageStore((s) => s.collageViewMode);
  const button = (value: 'editor' | 'preview', label: string) => (
    <button
      type="button"
      className="tvq-focus"
      aria-pressed={mode === value}
      onClick={() => setCollageViewMode(value)}
      style={{
        padding: '4px 12px',
        borderRadius: 6,
        fontSize: 11,
        background: mode === value ? 'var(--tvq-bg-surface)' : 'transparent',
        boxShadow: mode === value ? '0 1px 3px rgba(0,0,0,0.3)' : undefined,
        color: mode === value ? 'var(--tvq-text-primary)' : 'var(--tvq-text-secondary)',
      }}
    >
      {label}
    </button>
  );
  return (
    <div style={{ display: 'flex', justifyContent: 'center', padding: 8 }}>
      <div style={{ display: 'flex', gap: 2, padding: 2, borderRadius: 8, background: 'var(--tvq-bg-base)' }}>
        {button('editor', t('collage.editor'))}
        {button('preview', t('canvas.printPreview'))}
      </div>
    </div>
  );
}

function BackgroundBar() {
  const { t } = useTranslation();
  const reset = useCollageStore((s) => s.resetBackgroundTransform);
  return (
    <div
      data-testid="collage-background-bar"
      style={{
        position: 'absolute',
        top: 8,
        left: '50%',
        transform: 'translateX(-50%)',
        zIndex: 5,
        display: 'flex',
        gap: 8,
        alignItems: 'center',
        padding: '5px 10px',
        borderRadius: 8,
        background: 'var(--tvq-bg-raised)',
        border: '1px solid var(--tvq-border)',
        fontSize: 12,
      }}
    >
      <span>{t('collage.adjustBackground')}</span>
      <button type="button" className="tvq-button" onClick={reset}>
        {t('collage.resetTransform')}
      </button>
      <button type="button" className="tvq-button" onClick={() => setCollageEditingBackground(false)}>
        {t('common.done')}
      </button>
    </div>
  );
}

function WorkArea() {
  const areaRef = useRef<HTMLDivElement>(null);
  const canvasRef = useRef<HTMLDivElement>(null);
  const [area, setArea] = useState({ width: 800, height: 600 });
  const [guides, setGuides] = useState<Guides>(NO_GUIDES);
  const [marquee, setMarquee] = useState<{ x0: number; y0: number; x1: number; y1: number; hits: Set<string> } | null>(
    null,
  );
  const [dropTarget, setDropTarget] = useState<string | null>(null);
  const [menu, setMenu] = useState<CollageMenuRequest | null>(null);

  const { widthMm: W, heightMm: H } = useJobStore((s) => s.settings.config);
  const c = useCollageStore();
  const images = useFilmstripStore((s) => s.images);
  const byId = useMemo(() => new Map(images.map((i) => [i.id, i])), [images]);
  const R = editorScale(area.width, area.height, W, H);
  const ordered = drawingOrder(c.items);
  const background = c.backgroundImageId ? byId.get(c.backgroundImageId) : undefined;
  const backgroundUrl = background?.sourcePreviewUrl ?? background?.thumbnailUrl ?? null;

  useEffect(() => {
    const el = areaRef.current;
    if (!el || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(([entry]) => {
      const { width, height } = entry.contentRect;
      setArea({ width, height });
    });
    observer.observe(el);
    return () => observer.disconnect();
  }, []);

  const snap = (): SnapSettings => {
    const s = useCollageStore.getState();
    return {
      faceWidthMm: W,
      faceHeightMm: H,
      paddingMm: s.canvasPaddingMm,
      gridEnabled: s.gridEnabled,
      gridSizeMm: s.gridSizeMm,
      snapToGrid: s.snapToGrid,
      snapToEdges: s.snapToEdges,
    };
  };

  /** A window position on the canvas: in pixels from its corner and in millimetres. */
  const onCanvas = (clientX: number, clientY: number) => {
    const r = canvasRef.current!.getBoundingClientRect();
    const px = clientX - r.left;
    const py = clientY - r.top;
    return { px, py, x: px / R, y: py / R, inside: px >= 0 && py >= 0 && px <= r.width && py <= r.height };
  };

  // Keys of the editor, while it is shown.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (isTextInput(e.target) || dialogOpen() || useCollageStore.getState().items.length === 0) return;
      const mod = e.ctrlKey || e.metaKey;
      const step = e.shiftKey ? 10 : 1;
      const moves: Record<string, [number, number]> = {
        ArrowLeft: [-step, 0],
        ArrowRight: [step, 0],
        ArrowUp: [0, -step],
        ArrowDown: [0, step],
      };
      if (e.key === 'Delete' || e.key === 'Backspace') removeSelectedCollageItems();
      else if (moves[e.key] && !mod) moveSelectedCollageItems(...moves[e.key]);
      else if (mod && e.key.toLowerCase() === 'a') useCollageStore.getState().selectAll();
      else if (mod && e.key.toLowerCase() === 'd') duplicateSelectedCollageItems();
      else return;
      e.preventDefault();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  // Pictures dragged from the image strip.
  useEffect(() => {
    const at = (e: Event) => {
      const { x, y } = (e as CustomEvent<{ x: number; y: number }>).detail ?? { x: NaN, y: NaN };
      if (!canvasRef.current) return null;
      const p = onCanvas(x, y);
      return { frame: frameAt(useCollageStore.getState().items, p.x, p.y), inside: p.inside };
    };
    const onMove = (e: Event) => setDropTarget(at(e)?.frame?.id ?? null);
    const onDrop = (e: Event) => {
      const hit = at(e);
      const imageId = (e as CustomEvent<{ imageId?: string }>).detail?.imageId;
      setDropTarget(null);
      if (!hit || !imageId) return;
      if (hit.frame) assignCollageImage(hit.frame.id, imageId);
      else if (hit.inside) setCollageBackgroundImage(imageId);
    };
    window.addEventListener('tvq-drag-move', onMove);
    window.addEventListener('tvq-drag-drop', onDrop);
    return () => {
      window.removeEventListener('tvq-drag-move', onMove);
      window.removeEventListener('tvq-drag-drop', onDrop);
    };
    // onCanvas reads the scale of the render it was made in.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [R]);

  const endGesture = () => {
    endCollageGesture();
    setGuides(NO_GUIDES);
  };
  const cancelGesture = () => {
    cancelCollageGesture();
    setGuides(NO_GUIDES);
  };

  const onGrip = (e: ReactPointerEvent, item: CollageItem, grip: FrameGrip) => {
    if (e.button !== 0) return;
    e.stopPropagation();
    const store = useCollageStore.getState();
    if (grip === 'body' && (e.ctrlKey || e.metaKey)) {
      const selection = new Set(store.selectedItemIds);
      if (store.activeItemId) selection.add(store.activeItemId);
      if (selection.has(item.id)) selection.delete(item.id);
      else selection.add(item.id);
      store.select([...selection], item.id);
      activateCollageFrame(item.id);
      return;
    }
    const start = onCanvas(e.clientX, e.clientY);
    const others = store.items.filter((i) => i.id !== item.id);
    const image = item.imageId ? byId.get(item.imageId) : undefined;

    if (grip === 'body' && e.altKey && image?.info) {
      const { width: iw, height: ih } = image.info;
      const crop = shownCrop(item.cropRect, iw, ih, item.widthMm, item.heightMm);
      activateCollageFrame(item.id);
      beginCollageGesture('setItemCrop');
      followPointer(
        (ev) =>
          store.setItemCrop(
            item.id,
            panCrop(crop, iw, ih, item.widthMm * R, ev.clientX - e.clientX, ev.clientY - e.clientY),
          ),
        endGesture,
        cancelGesture,
        inCollage,
      );
      return;
    }

    if (grip === 'body') {
      if (store.selectedItemIds.has(item.id) && store.selectedItemIds.size >= 2) {
        beginCollageGesture('moveSelectedItems');
        let last = start;
        followPointer(
          (ev) => {
            const p = onCanvas(ev.clientX, ev.clientY);
            useCollageStore.getState().moveSelectedItems(p.x - last.x, p.y - last.y);
            last = p;
          },
          endGesture,
          cancelGesture,
          inCollage,
        );
        return;
      }
      if (store.selectedItemIds.size > 0) store.select([item.id], item.id);
      activateCollageFrame(item.id);
      beginCollageGesture('moveItem');
      followPointer(
        (ev) => {
          const p = onCanvas(ev.clientX, ev.clientY);
          const moved = snapMove(
            item.x + p.x - start.x,
            item.y + p.y - start.y,
            item.widthMm,
            item.heightMm,
            others,
            snap(),
            ev.altKey,
          );
          useCollageStore.getState().moveItem(item.id, moved.x, moved.y);
          setGuides(moved.guides);
        },
        endGesture,
        cancelGesture,
        inCollage,
      );
      return;
    }

    activateCollageFrame(item.id);
    if (grip.startsWith('resize-')) {
      const handle = grip.slice('resize-'.length) as ResizeHandle;
      beginCollageGesture('resizeItem');
      followPointer(
        (ev) => {
          const p = onCanvas(ev.clientX, ev.clientY);
          const r = resizeFrame(handle, item, p.x - start.x, p.y - start.y, others, snap(), {
            keepAspect: ev.ctrlKey || ev.metaKey,
            alt: ev.altKey,
          });
          useCollageStore.getState().updateItem(item.id, { x: r.x, y: r.y, widthMm: r.widthMm, heightMm: r.heightMm });
          setGuides(r.guides);
        },
        endGesture,
        cancelGesture,
        inCollage,
      );
      return;
    }
    const cx = (item.x + item.widthMm / 2) * R;
    const cy = (item.y + item.heightMm / 2) * R;
    const startAngle = pointerAngle(cx, cy, start.px, start.py);
    beginCollageGesture('updateItem');
    followPointer(
      (ev) => {
        const p = onCanvas(ev.clientX, ev.clientY);
        const rotation = dragRotation(item.rotation, startAngle, pointerAngle(cx, cy, p.px, p.py), ev.shiftKey);
        useCollageStore.getState().updateItem(item.id, { rotation });
      },
      endGesture,
      cancelGesture,
      inCollage,
    );
  };

  const onAreaPointerDown = (e: ReactPointerEvent) => {
    if (e.button !== 0 || (e.target as HTMLElement).closest('button')) return;
    const store = useCollageStore.getState();
    if (store.isEditingBackground) {
      if (!canvasRef.current || !onCanvas(e.clientX, e.clientY).inside) return;
      const { width, height } = canvasRef.current.getBoundingClientRect();
      const { backgroundPosX: x0, backgroundPosY: y0, backgroundScale: scale } = store;
      followPointer(
        (ev) => {
          const p = dragBackground(x0, y0, ev.clientX - e.clientX, ev.clientY - e.clientY, width, height, scale);
          useCollageStore.getState().setBackgroundPos(p.x, p.y);
        },
        () => {},
        () => useCollageStore.getState().setBackgroundPos(x0, y0),
        inCollage,
      );
      return;
    }
    // A click on the bare canvas clears the selection; a marquee drawn from it selects anew.
    store.clearSelection();
    const start = onCanvas(e.clientX, e.clientY);
    let hits = new Set<string>();
    followPointer(
      (ev) => {
        const p = onCanvas(ev.clientX, ev.clientY);
        if (Math.abs(p.px - start.px) <= MARQUEE_MIN_PX && Math.abs(p.py - start.py) <= MARQUEE_MIN_PX) return;
        const box = {
          x: Math.min(start.x, p.x),
          y: Math.min(start.y, p.y),
          widthMm: Math.abs(p.x - start.x),
          heightMm: Math.abs(p.y - start.y),
        };
        hits = new Set(
          useCollageStore
            .getState()
            .items.filter((i) => overlaps(i, box))
            .map((i) => i.id),
        );
        setMarquee({ x0: start.px, y0: start.py, x1: p.px, y1: p.py, hits });
      },
      () => {
        setMarquee(null);
        const chosen = useCollageStore.getState().items.filter((i) => hits.has(i.id));
        if (chosen.length > 0)
          useCollageStore.getState().select(
            chosen.map((i) => i.id),
            chosen[0].id,
          );
      },
      () => setMarquee(null),
      inCollage,
    );
  };

  const onFrameDoubleClick = (e: ReactMouseEvent, item: CollageItem) => {
    if (item.imageId) return;
    e.stopPropagation();
    void fillFrameFromFile(item.id);
  };

  const onFrameContextMenu = (e: ReactMouseEvent, item: CollageItem) => {
    e.preventDefault();
    e.stopPropagation();
    activateCollageFrame(item.id);
    setMenu({ x: e.clientX, y: e.clientY, itemId: item.id });
  };

  const onFrameWheel = (e: ReactWheelEvent, item: CollageItem) => {
    const image = item.imageId ? byId.get(item.imageId) : undefined;
    if (!image?.info || useCollageStore.getState().isEditingBackground) return;
    const { width: iw, height: ih } = image.info;
    e.stopPropagation();
    setCollageItemCrop(
      item.id,
      wheelZoomCrop(shownCrop(item.cropRect, iw, ih, item.widthMm, item.heightMm), iw, ih, e.deltaY),
    );
  };

  const onCanvasWheel = (e: ReactWheelEvent) => {
    const store = useCollageStore.getState();
    if (store.isEditingBackground) store.setBackgroundScale(wheelBackgroundScale(store.backgroundScale, e.deltaY));
  };

  const gridPx = c.gridSizeMm * R;
  const gridColor = gridLineColor(c.backgroundColor);
  const p = c.canvasPaddingMm * R;
  const look = (item: CollageItem) => ({
    active: item.id === c.activeItemId,
    selected: c.selectedItemIds.has(item.id) || (marquee?.hits.has(item.id) ?? false),
    dropTarget: item.id === dropTarget,
    faded: c.isEditingBackground,
  });
  const strip = (item: CollageItem): FilmstripImage | null => (item.imageId ? (byId.get(item.imageId) ?? null) : null);

  return (
    <div
      ref={areaRef}
      data-testid="collage-work-area"
      onPointerDown={onAreaPointerDown}
      style={{
        position: 'relative',
        flex: 1,
        minWidth: 0,
        height: '100%',
        overflow: 'hidden',
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        cursor: c.isEditingBackground ? 'grab' : undefined,
      }}
    >
      {c.isEditingBackground && <BackgroundBar />}
      <div
        ref={canvasRef}
        data-collage-canvas=""
        onDoubleClick={() => {
          if (useCollageStore.getState().backgroundImageId) setCollageEditingBackground(true);
        }}
        onContextMenu={(e) => {
          e.preventDefault();
          setMenu({ x: e.clientX, y: e.clientY, itemId: null });
        }}
        onWheel={onCanvasWheel}
        style={{
          position: 'relative',
          flex: '0 0 auto',
          width: W * R,
          height: H * R,
          background: c.backgroundColor,
          boxShadow: '0 12px 40px rgba(0, 0, 0, 0.45)',
          overflow: 'visible',
        }}
      >
        <div style={{ position: 'absolute', inset: 0, overflow: 'hidden', pointerEvents: 'none' }}>
          {backgroundUrl && (
            <div
              data-testid="collage-background"
              style={{
                position: 'absolute',
                width: `${c.backgroundScale * 100}%`,
                height: `${c.backgroundScale * 100}%`,
                left: `${-(c.backgroundScale - 1) * c.backgroundPosX * 100}%`,
                top: `${-(c.backgroundScale - 1) * c.backgroundPosY * 100}%`,
                backgroundImage: `url("${backgroundUrl}")`,
                backgroundSize: 'cover',
                backgroundPosition: `${c.backgroundPosX * 100}% ${c.backgroundPosY * 100}%`,
              }}
            />
          )}
          {c.gridEnabled && gridPx >= 3 && (
            <div
              data-testid="collage-grid"
              style={{
                position: 'absolute',
                inset: 0,
                backgroundImage: `linear-gradient(to right, ${gridColor} 1px, transparent 1px), linear-gradient(to bottom, ${gridColor} 1px, transparent 1px)`,
                backgroundSize: `${gridPx}px ${gridPx}px`,
              }}
            />
          )}
        </div>
        {ordered.map((item, i) => (
          <CollageItemFrame
            key={item.id}
            item={item}
            number={i + 1}
            scale={R}
            image={strip(item)}
            look={look(item)}
            onGrip={onGrip}
            onDoubleClick={onFrameDoubleClick}
            onContextMenu={onFrameContextMenu}
            onWheel={onFrameWheel}
          />
        ))}
        <svg
          width={W * R}
          height={H * R}
          style={{ position: 'absolute', left: 0, top: 0, overflow: 'visible', pointerEvents: 'none' }}
        >
          {p > 0 && (
            <rect
              x={p}
              y={p}
              width={Math.max(0, W * R - 2 * p)}
              height={Math.max(0, H * R - 2 * p)}
              fill="none"
              stroke="var(--tvq-accent)"
              strokeDasharray="4 3"
              opacity={0.5}
            />
          )}
          {guides.vertical.map((x) => (
            <line
              key={`v${x}`}
              data-guide="vertical"
              x1={x * R}
              x2={x * R}
              y1={0}
              y2={H * R}
              stroke="var(--tvq-accent)"
              strokeDasharray="3 3"
            />
          ))}
          {guides.horizontal.map((y) => (
            <line
              key={`h${y}`}
              data-guide="horizontal"
              x1={0}
              x2={W * R}
              y1={y * R}
              y2={y * R}
              stroke="var(--tvq-accent)"
              strokeDasharray="3 3"
            />
          ))}
          {marquee && (
            <rect
              data-testid="collage-marquee"
              x={Math.min(marquee.x0, marquee.x1)}
              y={Math.min(marquee.y0, marquee.y1)}
              width={Math.abs(marquee.x1 - marquee.x0)}
              height={Math.abs(marquee.y1 - marquee.y0)}
              fill="rgba(196, 154, 92, 0.12)"
              stroke="var(--tvq-accent)"
            />
          )}
        </svg>
      </div>
      {menu && <CollageContextMenu request={menu} onClose={() => setMenu(null)} />}
    </div>
  );
}

export function CollageEditor() {
  const mode = useCollageStore((s) => s.collageViewMode);
  return (
    <div
      data-testid="collage-editor"
      style={{ flex: 1, minWidth: 0, height: '100%', display: 'flex', flexDirection: 'column' }}
    >
      <ViewSwitch />
      {mode === 'preview' ? (
        <CollagePreviewPane />
      ) : (
        <div style={{ flex: 1, minHeight: 0, display: 'flex' }}>
          <WorkArea />
          <CollageTemplateStrip />
        </div>
      )}
    </div>
  );
}
