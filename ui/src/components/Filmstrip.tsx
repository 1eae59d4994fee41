// The image strip along the foot of the window: the opened images with their thumbnails, the
// active one marked, Ctrl/⌘ and Shift selection, removing, adding, copying the active image's
// settings to the selection, and in collage mode dragging a picture onto a frame or making it
// the background from its menu.

import { useEffect, useRef, useState, type KeyboardEvent, type MouseEvent, type PointerEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { applySettingsToSelected } from '../actions/applySettingsToSelected';
import { clearAll, clearAllImages } from '../actions/clearAll';
import { setCollageBackgroundImage } from '../actions/collage';
import { openImages } from '../actions/openImages';
import { removeImages } from '../actions/removeImage';
import { selectImage } from '../actions/selectImage';
import { selectedImageIds, useFilmstripStore, type FilmstripImage } from '../stores/filmstripStore';
import { useShellStore } from '../stores/shellStore';
import { MenuEntry, MenuFrame } from './ContextMenu';
import { ConfirmDialog } from './ConfirmDialog';
import { CloseIcon } from './icons';

export const FILMSTRIP_HEIGHT = 96;
const DRAG_THRESHOLD_PX = 5;

/** What a click on an image does, by its modifier keys. */
export function clickIntent(event: { ctrlKey: boolean; metaKey: boolean; shiftKey: boolean }) {
  if (event.shiftKey) return 'range' as const;
  if (event.ctrlKey || event.metaKey) return 'toggle' as const;
  return 'activate' as const;
}

function Thumb({
  image,
  active,
  selected,
  onClick,
  onPointerDown,
  onContextMenu,
}: {
  image: FilmstripImage;
  active: boolean;
  selected: boolean;
  onClick: (event: { ctrlKey: boolean; metaKey: boolean; shiftKey: boolean }) => void;
  onPointerDown: (event: PointerEvent) => void;
  onContextMenu: (event: MouseEvent) => void;
}) {
  const { t } = useTranslation();
  return (
    <div
      role="option"
      aria-selected={selected}
      aria-current={active}
      data-testid="strip-image"
      title={image.path}
      className="tvq-strip-item"
      onPointerDown={onPointerDown}
      onClick={onClick}
      onContextMenu={onContextMenu}
      style={{
        position: 'relative',
        flexShrink: 0,
        width: 92,
        height: 76,
        borderRadius: 6,
        padding: 3,
        border: `2px solid ${active ? 'var(--tvq-accent)' : selected ? 'var(--tvq-blue)' : 'transparent'}`,
        background: selected ? 'color-mix(in srgb, var(--tvq-blue) 15%, transparent)' : 'var(--tvq-bg-raised)',
        cursor: 'pointer',
        display: 'flex',
        flexDirection: 'column',
        gap: 2,
      }}
    >
      <div style={{ flex: 1, minHeight: 0, display: 'flex', alignItems: 'center', justifyContent: 'center' }}>
        {image.thumbnailUrl ? (
          <img
            src={image.thumbnailUrl}
            alt={image.fileName}
            draggable={false}
            style={{ maxWidth: '100%', maxHeight: '100%', objectFit: 'contain', borderRadius: 3 }}
          />
        ) : (
          <span className="tvq-spinner" style={{ width: 16, height: 16 }} />
        )}
      </div>
      <div
        style={{
          fontSize: 10,
          textAlign: 'center',
          overflow: 'hidden',
          textOverflow: 'ellipsis',
          whiteSpace: 'nowrap',
          color: active ? 'var(--tvq-text-primary)' : 'var(--tvq-text-muted)',
        }}
      >
        {image.fileName}
      </div>
      <button
        type="button"
        className="tvq-focus tvq-strip-remove"
        aria-label={`${t('filmstrip.remove')}: ${image.fileName}`}
        title={t('filmstrip.remove')}
        onPointerDown={(event) => event.stopPropagation()}
        onClick={(event) => {
          event.stopPropagation();
          removeImages([image.id]);
        }}
      >
        <CloseIcon size={10} />
      </button>
    </div>
  );
}

export function Filmstrip() {
  const { t } = useTranslation();
  const images = useFilmstripStore((s) => s.images);
  const activeImageId = useFilmstripStore((s) => s.activeImageId);
  const selectedIds = useFilmstripStore((s) => s.selectedIds);
  const collage = useShellStore((s) => s.appMode === 'collage');
  const anchor = useRef<string | null>(null);
  const drag = useRef<{ id: string; x: number; y: number; moving: boolean } | null>(null);
  const confirmClear = useShellStore((s) => s.clearAllAsked);
  const [menu, setMenu] = useState<{ x: number; y: number; imageId: string } | null>(null);
  const empty = images.length === 0;
  // A question left open while the last image went another way is no longer asked.
  useEffect(() => {
    if (empty) useShellStore.getState().setClearAllAsked(false);
  }, [empty]);

  // Collage mode keeps the strip when it is emptied: it is where pictures come in for the frames.
  if (empty && !collage) return null;
  const selected = selectedImageIds({ images, selectedIds });

  const click = (image: FilmstripImage, event: { ctrlKey: boolean; metaKey: boolean; shiftKey: boolean }) => {
    const strip = useFilmstripStore.getState();
    const intent = clickIntent(event);
    if (intent === 'range') {
      strip.selectRange(anchor.current ?? activeImageId ?? image.id, image.id);
      return;
    }
    anchor.current = image.id;
    if (intent === 'toggle') strip.toggleSelection(image.id);
    else selectImage(image.id);
  };

  // In collage mode a picture is dragged onto a frame; the collage editor listens to these events.
  const startDrag = (image: FilmstripImage, event: PointerEvent) => {
    if (!collage || event.button !== 0) return;
    drag.current = { id: image.id, x: event.clientX, y: event.clientY, moving: false };
    const move = (e: globalThis.PointerEvent) => {
      const d = drag.current;
      if (!d) return;
      if (!d.moving && Math.hypot(e.clientX - d.x, e.clientY - d.y) < DRAG_THRESHOLD_PX) return;
      d.moving = true;
      window.dispatchEvent(new CustomEvent('tvq-drag-move', { detail: { x: e.clientX, y: e.clientY } }));
    };
    const up = (e: globalThis.PointerEvent) => {
      window.removeEventListener('pointermove', move);
      const d = drag.current;
      drag.current = null;
      if (d?.moving) {
        window.dispatchEvent(
          new CustomEvent('tvq-drag-drop', { detail: { x: e.clientX, y: e.clientY, imageId: d.id } }),
        );
      }
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up, { once: true });
  };

  const onKeyDown = (event: KeyboardEvent) => {
    const strip = useFilmstripStore.getState();
    if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'a') {
      event.preventDefault();
      strip.selectAll();
    } else if (event.key === 'Escape') {
      strip.clearSelection();
    }
  };

  return (
    <div
      data-testid="filmstrip"
      tabIndex={-1}
      onKeyDown={onKeyDown}
      style={{
        height: FILMSTRIP_HEIGHT,
        flexShrink: 0,
        display: 'flex',
        alignItems: 'center',
        gap: 10,
        padding: '0 10px',
        borderTop: '1px solid var(--tvq-border)',
        background: 'var(--tvq-bg-base)',
        outline: 'none',
      }}
    >
      <div
        className="tvq-strip-tools"
        style={{ display: 'flex', flexDirection: 'column', gap: 4, width: 150, flexShrink: 0 }}
      >
        <button type="button" className="tvq-focus tvq-button" onClick={() => void openImages.run()}>
          {`+ ${t('filmstrip.addImages')}`}
        </button>
        <div data-testid="strip-count" style={{ color: 'var(--tvq-text-muted)' }}>
          {`${images.length} ${t(images.length === 1 ? 'filmstrip.image' : 'filmstrip.images')}`}
          {selected.length > 0 && ` · ${selected.length} ${t('filmstrip.selected')}`}
        </div>
        {selected.length > 0 ? (
          <button
            type="button"
            className="tvq-focus tvq-button"
            title={t('filmstrip.applyToAllTooltip')}
            onClick={applySettingsToSelected}
          >
            {t('filmstrip.applyToAll')}
          </button>
        ) : (
          <button type="button" className="tvq-focus tvq-button" disabled={empty} onClick={() => void clearAll.run()}>
            {t('menu.clearAll')}
          </button>
        )}
      </div>
      <div
        role="listbox"
        aria-multiselectable="true"
        aria-label={t('filmstrip.images')}
        className="tvq-scrollbar"
        style={{ flex: 1, display: 'flex', gap: 6, overflowX: 'auto', overflowY: 'hidden', padding: '4px 0' }}
      >
        {images.map((image) => (
          <Thumb
            key={image.id}
            image={image}
            active={image.id === activeImageId}
            selected={selectedIds.has(image.id)}
            onClick={(event) => click(image, event)}
            onPointerDown={(event) => startDrag(image, event)}
            onContextMenu={(event) => {
              if (!collage) return;
              event.preventDefault();
              setMenu({ x: event.clientX, y: event.clientY, imageId: image.id });
            }}
          />
        ))}
      </div>
      {menu && (
        <MenuFrame x={menu.x} y={menu.y} onClose={() => setMenu(null)}>
          <MenuEntry
            label={t('filmstrip.setAsBackground')}
            onChoose={() => {
              setCollageBackgroundImage(menu.imageId);
              setMenu(null);
            }}
          />
        </MenuFrame>
      )}
      <ConfirmDialog
        open={confirmClear}
        title={t('menu.clearAll')}
        message={`${images.length} ${t(images.length === 1 ? 'filmstrip.image' : 'filmstrip.images')}`}
        confirmLabel={t('filmstrip.remove')}
        danger
        onConfirm={clearAllImages}
        onCancel={() => useShellStore.getState().setClearAllAsked(false)}
      />
    </div>
  );
}
