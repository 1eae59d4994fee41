// The centre column: the empty state with its drop zone, or the active image. The view bar,
// print and assembly views, crop editors and the collage editor take their places here.

import { useTranslation } from 'react-i18next';
import { openImages } from '../actions/openImages';
import type { AppMode } from '../core/types';
import { useImageStore } from '../stores/imageStore';
import { CollageEditor } from './collage/CollageEditor';
import { PictureIcon } from './icons';

function EmptyState() {
  const { t } = useTranslation();
  return (
    <div style={{ flex: 1, display: 'flex', alignItems: 'center', justifyContent: 'center' }}>
      <div
        data-testid="empty-state"
        style={{
          display: 'flex',
          flexDirection: 'column',
          alignItems: 'center',
          gap: 10,
          padding: '40px 56px',
          border: '2px dashed var(--tvq-border)',
          borderRadius: 16,
          color: 'var(--tvq-text-secondary)',
        }}
      >
        <span style={{ opacity: 0.6 }}>
          <PictureIcon size={48} />
        </span>
        <div style={{ fontSize: 15, fontWeight: 600, color: 'var(--tvq-text-primary)' }}>{t('canvas.dropHint')}</div>
        <div style={{ fontSize: 11, color: 'var(--tvq-text-muted)' }}>JPEG, PNG, TIFF, WebP oder HEIC</div>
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
    <div style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 10 }}>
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

export function CanvasArea({ appMode }: { appMode: AppMode }) {
  const { t } = useTranslation();
  const info = useImageStore((s) => s.info);
  const isLoading = useImageStore((s) => s.isLoading);
  const isThumbnailLoading = useImageStore((s) => s.isThumbnailLoading);
  const url = useImageStore((s) => s.sourcePreviewUrl ?? s.thumbnailUrl);

  let content;
  if (appMode === 'collage') {
    content = <CollageEditor />;
  } else if (!info && !isLoading) {
    content = <EmptyState />;
  } else if (isLoading || (isThumbnailLoading && !url)) {
    content = (
      <Busy
        text={t(isLoading ? 'status.loadingMeta' : 'status.generatingPreview')}
        detail={info ? `${info.width} x ${info.height} px` : undefined}
      />
    );
  } else if (url) {
    content = (
      <img
        src={url}
        alt={info?.fileName ?? 'Preview'}
        draggable={false}
        style={{
          width: '100%',
          height: '100%',
          objectFit: 'contain',
          padding: 32,
          filter: 'drop-shadow(0 12px 32px rgba(0,0,0,0.45))',
        }}
      />
    );
  }

  return (
    <main
      data-testid="canvas-area"
      style={{
        flex: 1,
        minWidth: 0,
        height: '100%',
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        background: 'var(--tvq-bg-deep)',
        overflow: 'hidden',
      }}
    >
      {content}
    </main>
  );
}
