// The footer line: loading states or the active image's key data, and after them the last
// failure (the page's one place for them) until it is dismissed or goes stale.

import { Fragment } from 'react';
import { useTranslation } from 'react-i18next';
import { formatFileSize } from '../format/fileSize';
import { useImageStore } from '../stores/imageStore';
import { useStatusStore } from '../stores/statusStore';
import { CloseIcon } from './icons';

const rule = <span style={{ width: 1, height: 12, background: 'var(--tvq-border)' }} />;

export function StatusBar() {
  const { t } = useTranslation();
  const isLoading = useImageStore((s) => s.isLoading);
  const isThumbnailLoading = useImageStore((s) => s.isThumbnailLoading);
  const error = useImageStore((s) => s.error);
  const info = useImageStore((s) => s.info);
  const failure = useStatusStore((s) => s.failure);

  let content;
  if (isLoading) {
    content = <span style={{ color: 'var(--tvq-accent)' }}>{t('status.loadingMeta')}</span>;
  } else if (isThumbnailLoading) {
    content = <span style={{ color: 'var(--tvq-accent)' }}>{t('status.generatingPreview')}</span>;
  } else if (error) {
    content = <span style={{ color: 'var(--tvq-red)' }}>{error}</span>;
  } else if (info) {
    const parts = [
      info.fileName,
      `${info.width} × ${info.height}`,
      info.dpiX > 0 ? `${Math.round(info.dpiX)} DPI` : 'DPI n/a',
      info.colorSpace,
      formatFileSize(info.fileSizeBytes),
    ];
    content = parts.map((part, i) => (
      <Fragment key={i}>
        {i > 0 && rule}
        <span>{part}</span>
      </Fragment>
    ));
  } else {
    content = <span>{t('app.ready')}</span>;
  }

  return (
    <footer
      data-testid="status-bar"
      style={{
        height: 28,
        flexShrink: 0,
        display: 'flex',
        alignItems: 'center',
        gap: 10,
        padding: '0 14px',
        fontSize: 11,
        color: 'var(--tvq-text-secondary)',
        borderTop: '1px solid var(--tvq-border)',
        background: 'var(--tvq-bg-base)',
        whiteSpace: 'nowrap',
        overflow: 'hidden',
      }}
    >
      {content}
      {failure && (
        <>
          {rule}
          <span
            role="alert"
            title={failure.detail}
            style={{ color: 'var(--tvq-red)', overflow: 'hidden', textOverflow: 'ellipsis', minWidth: 0 }}
          >
            {`${t(`errors.${failure.kind}`, { defaultValue: t('common.error') })}: ${failure.detail}`}
          </span>
          <button
            type="button"
            className="tvq-focus tvq-hover"
            aria-label={t('errors.dismiss')}
            onClick={() => useStatusStore.getState().clearFailure()}
            style={{ display: 'inline-flex', padding: 2, borderRadius: 4, color: 'var(--tvq-text-muted)' }}
          >
            <CloseIcon size={10} />
          </button>
        </>
      )}
      <span style={{ flex: 1 }} />
      <span style={{ fontFamily: 'ui-monospace, monospace', fontSize: 10, color: 'var(--tvq-text-muted)' }}>100%</span>
    </footer>
  );
}
