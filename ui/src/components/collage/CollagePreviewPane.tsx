// The collage print preview as the core renders it: a spinner while it renders, the picture, or
// a line saying there is none yet.

import { useTranslation } from 'react-i18next';
import { useCollageStore } from '../../stores/collageStore';

export function CollagePreviewPane() {
  const { t } = useTranslation();
  const url = useCollageStore((s) => s.collagePreviewUrl);
  const loading = useCollageStore((s) => s.isPreviewLoading);
  let content;
  if (loading) {
    content = (
      <div style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 10 }}>
        <span className="tvq-spinner" style={{ width: 24, height: 24 }} />
        <div style={{ fontSize: 12, color: 'var(--tvq-text-secondary)' }}>{t('status.generatingPreview')}</div>
      </div>
    );
  } else if (url) {
    content = (
      <img
        src={url}
        alt={t('collage.printPreviewAlt')}
        draggable={false}
        style={{
          maxWidth: '100%',
          maxHeight: '100%',
          objectFit: 'contain',
          filter: 'drop-shadow(0 12px 32px rgba(0,0,0,0.45))',
        }}
      />
    );
  } else {
    content = <div style={{ fontSize: 12, color: 'var(--tvq-text-muted)' }}>{t('collage.noPreview')}</div>;
  }
  return (
    <div
      data-testid="collage-preview"
      style={{ flex: 1, minHeight: 0, padding: 20, display: 'flex', alignItems: 'center', justifyContent: 'center' }}
    >
      {content}
    </div>
  );
}
