// The strip under the header that announces a newer version.

import { useTranslation } from 'react-i18next';
import { isSafeDownloadUrl, openExternalUrl } from '../actions/links';
import { dismissUpdate } from '../actions/updateNotice';
import { useUpdateStore } from '../stores/updateStore';
import { ArrowCircleIcon, CloseIcon } from './icons';

export function UpdateBanner() {
  const { t } = useTranslation();
  const info = useUpdateStore((s) => s.updateInfo);
  const dismissed = useUpdateStore((s) => s.dismissed);

  if (!info?.updateAvailable || dismissed) return null;

  // Only an https download address is offered; anything else is shown as plain text.
  const url = isSafeDownloadUrl(info.downloadUrl) ? info.downloadUrl : null;
  const open = () => {
    if (url) void openExternalUrl(url);
  };
  const build = typeof info.latestBuild === 'number' && info.latestBuild > 0 ? info.latestBuild : null;
  const text = (
    <>
      {t('update.available', { version: info.latestVersion })}
      {build !== null && <span style={{ color: 'var(--tvq-text-muted)' }}>{` (b${build})`}</span>}
    </>
  );

  return (
    <div
      role="status"
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: 8,
        padding: '6px 16px',
        fontSize: 12,
        background: 'var(--tvq-accent-subtle)',
        borderBottom: '1px solid var(--tvq-border-subtle)',
      }}
    >
      <span style={{ color: 'var(--tvq-accent)', display: 'inline-flex' }}>
        <ArrowCircleIcon />
      </span>
      {url ? (
        <button type="button" className="tvq-focus" onClick={open} style={{ textDecoration: 'underline' }}>
          {text}
        </button>
      ) : (
        <span>{text}</span>
      )}
      <span style={{ flex: 1 }} />
      {url && (
        <button
          type="button"
          className="tvq-focus"
          onClick={open}
          style={{
            padding: '2px 10px',
            borderRadius: 5,
            background: 'var(--tvq-accent)',
            color: 'var(--tvq-accent-text)',
            fontWeight: 600,
          }}
        >
          {t('update.download')}
        </button>
      )}
      <button
        type="button"
        aria-label={t('update.later')}
        className="tvq-focus tvq-hover"
        onClick={dismissUpdate}
        style={{ padding: 3, borderRadius: 4, color: 'var(--tvq-text-muted)', display: 'inline-flex' }}
      >
        <CloseIcon size={12} />
      </button>
    </div>
  );
}
