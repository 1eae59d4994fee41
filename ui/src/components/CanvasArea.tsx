// The centre column. In collage mode the collage editor; without an image the empty state with
// its drop zone; otherwise the view bar over the view of the active image: the source preview
// with the crop editor (the panel editor in multi-panel mode), the print preview with the
// visible-area highlight and the loupe, or the assembly view. It measures where the picture lies,
// on which the overlays rest, shows the busy states and the drop overlay, and steps through the
// panels with the arrow keys.

import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { openImages } from '../actions/openImages';
import { fetchMagnifierSource, showPreviewPanel } from '../actions/viewMode';
import type { AppMode } from '../core/types';
import { containBounds, PREVIEW_PADDING_PX, type Bounds } from '../geometry/imageBounds';
import { onWindowFileDrops } from '../shell/startup';
import { useImageStore } from '../stores/imageStore';
import { CollageEditor } from './collage/CollageEditor';
import { useJobStore } from '../stores/jobStore';
import { usePreviewStore } from '../stores/previewStore';
import { useViewStore } from '../stores/viewStore';
import { CropEditor } from './canvas/CropEditor';
import { Loupe } from './canvas/Loupe';
import { UpdateNotice, VisibleAreaHighlight } from './canvas/PrintOverlays';
import { ViewModeBar } from './canvas/ViewModeBar';
import { busyTextKey, displayedUrl, printUrl, type ViewInputs } from './canvas/viewContent';
import { PictureIcon } from './icons';
import { PanelRectEditor } from './multipanel/PanelRectEditor';

/** True while files from outside are dragged over the window. */
function useFileDragOver(): boolean {
  const [over, setOver] = useState(false);
  useEffect(() => onWindowFileDrops((event) => setOver(event.type === 'over')), []);
  return over;
}

/** Only fields that take arrow keys themselves keep them from the panel navigation. */
function takesArrowKeys(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable || target.tagName === 'TEXTAREA' || target.tagName === 'SELECT') return true;
  if (target.tagName !== 'INPUT') return false;
  const type = (target as HTMLInputElement).type;
  return type !== 'checkbox' && type !== 'radio' && type !== 'button' && type !== 'submit';
}

const STEP: Record<string, number> = { ArrowLeft: -1, ArrowUp: -1, ArrowRight: 1, ArrowDown: 1 };

/** The arrow keys step through the panels of a multi-panel job with two panels or more. */
function usePanelKeys(): void {
  const active = useJobStore((s) => s.settings.multiPanel.enabled && s.settings.multiPanel.config.panels.length > 1);
  useEffect(() => {
    if (!active) return;
    const onKey = (event: KeyboardEvent) => {
      const step = STEP[event.key];
      if (!step || event.altKey || event.ctrlKey || event.metaKey || takesArrowKeys(event.target)) return;
      event.preventDefault();
      showPreviewPanel(useViewStore.getState().previewPanelIndex + step);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [active]);
}

function DropOverlay() {
  const { t } = useTranslation();
  return (
    <div
      data-testid="drop-overlay"
      style={{
        position: 'absolute',
        inset: 0,
        zIndex: 20,
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        background: 'rgba(28, 30, 38, 0.7)',
        backdropFilter: 'blur(2px)',
        WebkitBackdropFilter: 'blur(2px)',
        pointerEvents: 'none',
      }}
    >
      <div
        style={{
          padding: '28px 48px',
          borderRadius: 14,
          border: '2px dashed var(--tvq-accent)',
          color: 'var(--tvq-accent)',
          fontSize: 15,
          fontWeight: 600,
        }}
      >
        {t('canvas.dropHere')}
      </div>
    </div>
  );
}

function EmptyState({ dragOver }: { dragOver: boolean }) {
  const { t } = useTranslation();
  return (
    <div style={{ flex: 1, display: 'flex', alignItems: 'center', justifyContent: 'center' }}>
      <div
        data-testid="empty-state"
        className={`tvq-dropzone${dragOver ? ' tvq-dropzone-active' : ''}`}
        style={{
          display: 'flex',
          flexDirection: 'column',
          alignItems: 'center',
          gap: 10,
          padding: '40px 56px',
          borderRadius: 16,
          color: 'var(--tvq-text-secondary)',
        }}
      >
        <span style={{ opacity: 0.6 }}>
          <PictureIcon size={48} />
        </span>
        <div style={{ fontSize: 15, fontWeight: 600, color: 'var(--tvq-text-primary)' }}>{t('canvas.dropHint')}</div>
        <div style={{ fontSize: 11, color: 'var(--tvq-text-muted)' }}>{t('canvas.formats')}</div>
        <button
          type="button"
          className="tvq-focus"
          onClick={() => void openImages.run()}
          style={{
            marginTop: 6,
            padding: '6px 16px',
            borderRadius: 7,
            background: 'var(--tvq-accent)',
            color: 'var(--tvq-accent-text)',
            fontWeight: 600,
          }}
        >
          {t('canvas.openFile')}
        </button>
      </div>
    </div>
  );
}

function Busy({ text, detail }: { text: string; detail?: string }) {
  return (
    <div
      data-testid="canvas-busy"
      style={{
        flex: 1,
        display: 'flex',
        flexDirection: 'column',
        alignItems: 'center',
        justifyContent: 'center',
        gap: 10,
      }}
    >
      <span className="tvq-spinner" style={{ width: 24, height: 24 }} />
      <div style={{ fontSize: 12, color: 'var(--tvq-text-secondary)' }}>{text}</div>
      {detail && (
        <div style={{ fontSize: 11, fontFamily: 'ui-monospace, monospace', color: 'var(--tvq-text-muted)' }}>
          {detail}
        </div>
      )}
    </div>
  );
}

function useViewInputs(): ViewInputs {
  return {
    viewMode: useViewStore((s) => s.viewMode),
    previewPanelIndex: useViewStore((s) => s.previewPanelIndex),
    multiPanel: useJobStore((s) => s.settings.multiPanel.enabled),
    printPreviewUrl: usePreviewStore((s) => s.printPreviewUrl),
    panelPreviewUrls: usePreviewStore((s) => s.panelPreviewUrls),
    assemblyPreviewUrl: usePreviewStore((s) => s.assemblyPreviewUrl),
    isPrintPreviewLoading: usePreviewStore((s) => s.isPrintPreviewLoading),
    isAssemblyLoading: usePreviewStore((s) => s.isAssemblyLoading),
    sourcePreviewUrl: useImageStore((s) => s.sourcePreviewUrl),
    thumbnailUrl: useImageStore((s) => s.thumbnailUrl),
    isLoading: useImageStore((s) => s.isLoading),
    isThumbnailLoading: useImageStore((s) => s.isThumbnailLoading),
  };
}

/** The view of the active image with the overlays of its view. */
function PreviewView() {
  const { t } = useTranslation();
  const inputs = useViewInputs();
  const info = useImageStore((s) => s.info);
  const magnifierEnabled = useViewStore((s) => s.magnifierEnabled);
  const highlightVisible = useViewStore((s) => s.highlightVisible);
  const magnifierSourceUrl = usePreviewStore((s) => s.magnifierSourceUrl);
  const magnifierLoading = usePreviewStore((s) => s.magnifierLoading);
  const [container, setContainer] = useState<HTMLDivElement | null>(null);
  const image = useRef<HTMLImageElement>(null);
  const [loadedUrl, setLoadedUrl] = useState<string | null>(null);
  // The bounds with the picture they were measured on: those of the picture before never carry
  // over to the next one, whose size may differ.
  const [measured, setMeasured] = useState<{ url: string | null; bounds: Bounds | null } | null>(null);

  const url = displayedUrl(inputs);
  const busy = busyTextKey(inputs);
  const loaded = url !== null && loadedUrl === url && !busy;
  const bounds = loaded && measured?.url === url ? measured.bounds : null;

  const measure = useCallback(() => {
    const img = image.current;
    if (!img || !container) return;
    const c = container.getBoundingClientRect();
    const r = img.getBoundingClientRect();
    setMeasured({
      url: img.getAttribute('src'),
      bounds: containBounds(
        { x: r.left - c.left, y: r.top - c.top, w: r.width, h: r.height },
        img.naturalWidth,
        img.naturalHeight,
      ),
    });
  }, [container]);

  // Measured before the loaded picture is painted, so no overlay shows at another place first.
  useLayoutEffect(() => {
    if (!container || !loaded) return;
    measure();
    window.addEventListener('resize', measure);
    const observer = typeof ResizeObserver === 'function' ? new ResizeObserver(measure) : null;
    observer?.observe(container);
    return () => {
      window.removeEventListener('resize', measure);
      observer?.disconnect();
    };
  }, [container, loaded, measure]);

  const { viewMode, multiPanel } = inputs;
  const print = viewMode === 'print';
  return (
    <div
      ref={setContainer}
      data-testid="canvas-view"
      className="tvq-canvas-grid"
      style={{ position: 'relative', flex: 1, minHeight: 0, display: 'flex', overflow: 'hidden' }}
    >
      {busy ? (
        <Busy text={t(busy)} detail={info ? `${info.width} x ${info.height} px` : undefined} />
      ) : (
        url && (
          <img
            ref={image}
            src={url}
            alt={info?.fileName || t('canvas.previewAlt')}
            draggable={false}
            onLoad={() => setLoadedUrl(url)}
            onError={() => console.error('Image failed to load in preview')}
            style={{
              width: '100%',
              height: '100%',
              objectFit: 'contain',
              padding: PREVIEW_PADDING_PX,
              filter: 'drop-shadow(0 12px 32px rgba(0,0,0,0.45))',
              opacity: loaded ? 1 : 0,
              transition: 'opacity 200ms ease-in',
            }}
          />
        )
      )}
      {bounds && viewMode === 'source' && !multiPanel && <CropEditor bounds={bounds} container={container} />}
      {/* In multi-panel mode the panel editor takes the crop editor's place over the source view. */}
      {bounds && viewMode === 'source' && multiPanel && <PanelRectEditor bounds={bounds} />}
      {/* The print view's overlays rest on the whole print, not on the source standing in for it. */}
      {bounds && print && highlightVisible && printUrl(inputs) && <VisibleAreaHighlight bounds={bounds} />}
      {bounds && print && magnifierEnabled && url && printUrl(inputs) && (
        <Loupe
          imgBounds={bounds}
          displayUrl={url}
          sourceUrl={magnifierSourceUrl}
          loading={magnifierLoading}
          onNeedSource={() => void fetchMagnifierSource()}
        />
      )}
      {print && inputs.isPrintPreviewLoading && printUrl(inputs) && <UpdateNotice />}
    </div>
  );
}

export function CanvasArea({ appMode }: { appMode: AppMode }) {
  const info = useImageStore((s) => s.info);
  const isLoading = useImageStore((s) => s.isLoading);
  const dragOver = useFileDragOver();
  usePanelKeys();

  let content;
  if (appMode === 'collage') {
    content = <CollageEditor />;
  } else if (!info && !isLoading) {
    content = <EmptyState dragOver={dragOver} />;
  } else {
    content = (
      <>
        <ViewModeBar />
        <PreviewView />
      </>
    );
  }

  return (
    <main
      data-testid="canvas-area"
      style={{
        position: 'relative',
        flex: 1,
        minWidth: 0,
        height: '100%',
        display: 'flex',
        flexDirection: 'column',
        background: 'var(--tvq-bg-deep)',
        overflow: 'hidden',
      }}
    >
      {content}
      {dragOver && appMode !== 'collage' && <DropOverlay />}
    </main>
  );
}
