// The panels' rectangles over the source preview in multi-panel mode: what lies outside them is
// dimmed; a press selects (Ctrl or Cmd toggles, Shift adds a range) and drags one panel (snapping
// to the others), the selected ones, or all of them from the free area; the active panel's
// corners resize it with its aspect, its edges without. A right click opens "Drehen" and
// "Löschen". Each drag is one undo step, Escape during it puts everything back.

import { useState, type MouseEvent as ReactMouseEvent, type PointerEvent as ReactPointerEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { moveAllPanelRects, removePanel, setPanelSize, setPanelSourceRect } from '../../actions/multiPanel';
import type { PanelDefinition, PanelSourceRect } from '../../core/types';
import { screenMapping, toScreen } from '../../geometry/cropEditor';
import type { Bounds } from '../../geometry/imageBounds';
import {
  clampGroupShift,
  cornerResize,
  edgeResize,
  moveWithSnap,
  panelAspect,
  panelRectDpi,
  resizedPanelSize,
  snapDistance,
  UNKNOWN_IMAGE_SIDE,
  type CornerHandle,
  type EdgeHandle,
} from '../../geometry/panelEditor';
import { menuTargets, pressSelection, removalOrder } from '../../geometry/panelRects';
import { begin, cancel, commit } from '../../history/undo';
import { useImageStore } from '../../stores/imageStore';
import { useJobStore } from '../../stores/jobStore';
import { useViewStore } from '../../stores/viewStore';
import { followPointer } from '../canvas/followPointer';
import { MenuEntry, MenuFrame } from '../ContextMenu';
import { ResolutionBadge } from '../canvas/ResolutionBadge';

type DragMode = 'group-move' | 'selected-move' | 'move' | CornerHandle | EdgeHandle;

const CORNERS: readonly CornerHandle[] = ['nw', 'ne', 'sw', 'se'];
const EDGES: readonly EdgeHandle[] = ['n', 's', 'w', 'e'];
const CORNER_PX = 8;
const EDGE_PX = 6;
const DIM = 'rgba(28,30,38,0.6)';

interface Resizing {
  index: number;
  before: PanelSourceRect;
  after: PanelSourceRect;
}

const shifted = (r: PanelSourceRect, dx: number, dy: number) => ({ ...r, x: r.x + dx, y: r.y + dy });

function handleStyle(handle: CornerHandle | EdgeHandle): React.CSSProperties {
  if (handle.length === 2) {
    return {
      width: CORNER_PX,
      height: CORNER_PX,
      borderRadius: 1,
      left: handle.endsWith('w') ? -CORNER_PX / 2 : undefined,
      right: handle.endsWith('e') ? -CORNER_PX / 2 : undefined,
      top: handle.startsWith('n') ? -CORNER_PX / 2 : undefined,
      bottom: handle.startsWith('s') ? -CORNER_PX / 2 : undefined,
    };
  }
  // The edge strips run between the corner squares.
  const across = handle === 'n' || handle === 's';
  return {
    left: across ? CORNER_PX / 2 : handle === 'w' ? -EDGE_PX / 2 : undefined,
    right: across ? CORNER_PX / 2 : handle === 'e' ? -EDGE_PX / 2 : undefined,
    top: across ? (handle === 'n' ? -EDGE_PX / 2 : undefined) : CORNER_PX / 2,
    bottom: across ? (handle === 's' ? -EDGE_PX / 2 : undefined) : CORNER_PX / 2,
    width: across ? undefined : EDGE_PX,
    height: across ? EDGE_PX : undefined,
    opacity: 0,
  };
}

export function PanelRectEditor({ bounds }: { bounds: Bounds }) {
  const { t } = useTranslation();
  const info = useImageStore((s) => s.info);
  const panels = useJobStore((s) => s.settings.multiPanel.config.panels);
  const arrangement = useJobStore((s) => s.settings.multiPanel.arrangement);
  const overlapMm = useJobStore((s) => s.settings.config.overlapMm);
  const outputDpi = useJobStore((s) => s.settings.config.outputDpi);
  const active = useViewStore((s) => s.activePanelIndex);
  const selected = useViewStore((s) => s.selectedPanelIndices);
  const [shown, setShown] = useState<PanelSourceRect[] | null>(null);
  const [dragMode, setDragMode] = useState<DragMode | null>(null);
  const [resizing, setResizing] = useState<Resizing | null>(null);
  const [menu, setMenu] = useState<{ x: number; y: number; index: number } | null>(null);

  const mapping = screenMapping(bounds, info);
  const stored = arrangement?.rects ?? [];
  if (!mapping || !info || stored.length === 0) return null;
  const s = mapping.scale;
  const rects = shown ?? stored;
  const panelOf = (index: number): PanelDefinition | undefined => panels.find((p) => p.index === index);

  /** Starts a drag: `move` maps the pointer's offset in source pixels to the rectangles shown. */
  const startDrag = (
    e: ReactPointerEvent,
    mode: DragMode,
    label: string,
    move: (dx: number, dy: number) => PanelSourceRect[],
    release: (dx: number, dy: number) => void,
  ) => {
    e.preventDefault();
    e.stopPropagation();
    const offset = (p: PointerEvent): [number, number] => [(p.clientX - e.clientX) / s, (p.clientY - e.clientY) / s];
    const end = () => {
      setShown(null);
      setDragMode(null);
      setResizing(null);
    };
    // A press and release without movement only selects: it neither moves nor refits anything.
    const still = ([dx, dy]: [number, number]) => dx === 0 && dy === 0;
    begin(label);
    setDragMode(mode);
    followPointer(
      (p) => {
        if (!still(offset(p))) return setShown(move(...offset(p)));
        setShown(null);
        setResizing(null);
      },
      (p) => {
        if (!still(offset(p))) release(...offset(p));
        commit();
        end();
      },
      () => {
        cancel();
        end();
      },
    );
  };

  const pressFree = (e: ReactPointerEvent) => {
    if (e.button !== 0) return;
    const start = stored;
    const shift = (dx: number, dy: number) => clampGroupShift(start, dx, dy, info.width, info.height);
    startDrag(
      e,
      'group-move',
      'moveAllPanelRects',
      (dx, dy) => {
        const d = shift(dx, dy);
        return start.map((r) => shifted(r, d.dx, d.dy));
      },
      (dx, dy) => {
        const d = shift(dx, dy);
        if (Math.round(d.dx) !== 0 || Math.round(d.dy) !== 0) moveAllPanelRects(Math.round(d.dx), Math.round(d.dy));
      },
    );
  };

  const pressRect = (e: ReactPointerEvent, rect: PanelSourceRect) => {
    if (e.button !== 0) return;
    e.stopPropagation();
    const view = useViewStore.getState();
    const outcome = pressSelection({ active: view.activePanelIndex, selected: view.selectedPanelIndices }, rect.index, {
      toggle: e.ctrlKey || e.metaKey,
      shift: e.shiftKey,
    });
    view.setActivePanelIndex(outcome.active);
    view.setSelectedPanelIndices(new Set(outcome.selected));
    const start = stored;
    if (outcome.drag === 'selected-move') {
      const moving = start.filter((r) => outcome.selected.has(r.index));
      const shift = (dx: number, dy: number) => clampGroupShift(moving, dx, dy, info.width, info.height);
      startDrag(
        e,
        'selected-move',
        'setPanelSourceRect',
        (dx, dy) => {
          const d = shift(dx, dy);
          return start.map((r) => (outcome.selected.has(r.index) ? shifted(r, d.dx, d.dy) : r));
        },
        (dx, dy) => {
          const d = shift(dx, dy);
          const mx = Math.round(d.dx);
          const my = Math.round(d.dy);
          if (mx !== 0 || my !== 0) moving.forEach((r) => setPanelSourceRect(r.index, shifted(r, mx, my)));
        },
      );
    } else if (outcome.drag === 'move') {
      const others = start.filter((r) => r !== rect);
      const moved = (dx: number, dy: number) => ({
        ...rect,
        ...moveWithSnap(rect, others, dx, dy, info.width, info.height, snapDistance(s)),
      });
      startDrag(
        e,
        'move',
        'setPanelSourceRect',
        (dx, dy) => start.map((r) => (r === rect ? moved(dx, dy) : r)),
        (dx, dy) => {
          const next = moved(dx, dy);
          if (next.x !== rect.x || next.y !== rect.y) setPanelSourceRect(rect.index, next);
        },
      );
    }
  };

  const pressHandle = (e: ReactPointerEvent, rect: PanelSourceRect, handle: CornerHandle | EdgeHandle) => {
    if (e.button !== 0) return;
    const panel = panelOf(rect.index);
    const start = stored;
    const resized = (dx: number, dy: number): PanelSourceRect => ({
      ...rect,
      ...(handle.length === 2
        ? cornerResize(handle as CornerHandle, rect, dx, dy, panelAspect(panel), info.width, info.height)
        : edgeResize(
            handle as EdgeHandle,
            rect,
            dx,
            dy,
            info.width || UNKNOWN_IMAGE_SIDE,
            info.height || UNKNOWN_IMAGE_SIDE,
          )),
    });
    startDrag(
      e,
      handle,
      'setPanelSourceRect',
      (dx, dy) => {
        const after = resized(dx, dy);
        setResizing({ index: rect.index, before: rect, after });
        return start.map((r) => (r === rect ? after : r));
      },
      (dx, dy) => {
        const after = resized(dx, dy);
        setPanelSourceRect(rect.index, after);
        // The panel's print size follows its rectangle.
        const size = panel && resizedPanelSize(panel, rect, after);
        if (size) setPanelSize(rect.index, size.widthMm, size.heightMm);
      },
    );
  };

  const openMenu = (e: ReactMouseEvent, rect: PanelSourceRect) => {
    e.preventDefault();
    e.stopPropagation();
    const view = useViewStore.getState();
    view.setActivePanelIndex(rect.index);
    if (!view.selectedPanelIndices.has(rect.index)) view.setSelectedPanelIndices(new Set([rect.index]));
    setMenu({ x: e.clientX, y: e.clientY, index: rect.index });
  };

  /** The menu's commands act on the selection, or the clicked panel, as one undo step. */
  const runOnTargets = (label: string, act: (indices: number[]) => void) => {
    if (!menu) return;
    setMenu(null);
    begin(label);
    act(menuTargets(useViewStore.getState().selectedPanelIndices, menu.index));
    commit();
  };
  const rotate = () =>
    runOnTargets('setPanelSize', (indices) =>
      indices.forEach((index) => {
        const panel = useJobStore.getState().settings.multiPanel.config.panels.find((p) => p.index === index);
        if (panel) setPanelSize(index, panel.heightMm, panel.widthMm);
      }),
    );
  const remove = () => runOnTargets('removePanel', (indices) => removalOrder(indices).forEach(removePanel));

  const onScreen = rects.map((r) => ({ rect: r, box: toScreen(r, mapping) }));
  return (
    <div data-testid="panel-editor" style={{ position: 'absolute', inset: 0 }}>
      <svg width="100%" height="100%" style={{ position: 'absolute', inset: 0, pointerEvents: 'none' }}>
        <defs>
          <mask id="tvq-panel-holes">
            <rect width="100%" height="100%" fill="white" />
            {onScreen.map(({ rect, box }) => (
              <rect key={rect.index} x={box.x} y={box.y} width={box.w} height={box.h} fill="black" />
            ))}
          </mask>
        </defs>
        <rect width="100%" height="100%" fill={DIM} mask="url(#tvq-panel-holes)" />
      </svg>
      <div
        data-testid="panel-editor-free"
        onPointerDown={pressFree}
        style={{
          position: 'absolute',
          inset: 0,
          cursor: dragMode === 'group-move' ? 'grabbing' : 'grab',
          touchAction: 'none',
        }}
      />
      {onScreen.map(({ rect, box }) => {
        if (box.w < 2 || box.h < 2) return null;
        const panel = panelOf(rect.index);
        const isActive = rect.index === active;
        const isSelected = selected.has(rect.index);
        const size =
          resizing && resizing.index === rect.index && panel
            ? (resizedPanelSize(panel, resizing.before, resizing.after) ?? panel)
            : panel;
        return (
          <div
            key={rect.index}
            data-testid={`panel-rect-${rect.index}`}
            onPointerDown={(e) => pressRect(e, rect)}
            onContextMenu={(e) => openMenu(e, rect)}
            style={{
              position: 'absolute',
              left: box.x,
              top: box.y,
              width: box.w,
              height: box.h,
              // Neighbours overlap where each print reaches beyond its face: the active panel's
              // handles stay on top.
              zIndex: isActive ? 1 : undefined,
              boxSizing: 'border-box',
              border: isActive
                ? '2px solid var(--tvq-accent)'
                : isSelected
                  ? '1px solid color-mix(in srgb, var(--tvq-accent) 70%, transparent)'
                  : '1px solid rgba(255,255,255,0.4)',
              cursor: dragMode === 'move' || dragMode === 'selected-move' ? 'grabbing' : 'grab',
              touchAction: 'none',
            }}
          >
            <span
              style={{
                position: 'absolute',
                left: 4,
                top: 4,
                padding: '0 4px',
                borderRadius: 3,
                fontSize: 9,
                fontWeight: 700,
                lineHeight: '14px',
                background: 'var(--tvq-accent)',
                color: 'var(--tvq-accent-text)',
                pointerEvents: 'none',
              }}
            >
              {rect.index + 1}
            </span>
            {isActive &&
              [...CORNERS, ...EDGES].map((handle) => (
                <div
                  key={handle}
                  data-testid={`panel-handle-${handle}`}
                  onPointerDown={(e) => pressHandle(e, rect, handle)}
                  style={{
                    position: 'absolute',
                    background: 'var(--tvq-accent)',
                    cursor: `${handle}-resize`,
                    ...handleStyle(handle),
                  }}
                />
              ))}
            {box.w > 60 && box.h > 30 && panel && size && (
              <ResolutionBadge
                dpi={panelRectDpi(rect, panel, overlapMm, outputDpi)}
                widthMm={size.widthMm}
                heightMm={size.heightMm}
                testIdPrefix={`panel-${rect.index}`}
              />
            )}
          </div>
        );
      })}
      {menu && (
        <MenuFrame x={menu.x} y={menu.y} onClose={() => setMenu(null)} testId="panel-menu">
          <MenuEntry label="Drehen" onChoose={rotate} />
          <MenuEntry label={t('common.delete')} onChoose={remove} danger />
        </MenuFrame>
      )}
    </div>
  );
}
