// The product's name, version, build and build date.

import { useEffect, useRef, useState } from 'react';
import { getAppInfo } from '../core/commands';
import type { AppInfo } from '../core/types';
import { CloseIcon } from './icons';

export function AboutDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  const [info, setInfo] = useState<AppInfo | null>(null);
  const asked = useRef(false);

  useEffect(() => {
    if (!open || asked.current) return;
    asked.current = true;
    getAppInfo()
      .then(setInfo)
      .catch((error) => console.error('Failed to load app info:', error));
  }, [open]);

  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [open, onClose]);

  if (!open) return null;
  const known = (value: unknown) => (value === undefined || value === null || value === '' ? '…' : String(value));

  return (
    <div
      data-testid="about-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
      style={{
        position: 'fixed',
        inset: 0,
        zIndex: 100,
        background: 'rgba(0, 0, 0, 0.55)',
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-label="Tolvance"
        style={{
          position: 'relative',
          width: 340,
          borderRadius: 12,
          border: '1px solid var(--tvq-border)',
          background: 'var(--tvq-bg-raised)',
          padding: '2rem',
          display: 'flex',
          flexDirection: 'column',
          alignItems: 'center',
          textAlign: 'center',
          gap: 6,
        }}
      >
        <button
          type="button"
          aria-label="Close"
          className="tvq-focus tvq-hover"
          onClick={onClose}
          style={{ position: 'absolute', top: 10, right: 10, padding: 4, borderRadius: 6, color: 'var(--tvq-text-muted)' }}
        >
          <CloseIcon />
        </button>
        <img src="/logo-32.png" alt="" width={64} height={64} draggable={false} style={{ borderRadius: 12 }} />
        <div style={{ fontSize: 18, fontWeight: 700, marginTop: 6 }}>Tolvance</div>
        <div data-testid="about-version" style={{ fontSize: 13, color: 'var(--tvq-text-secondary)' }}>
          {`Version ${known(info?.version)} (Build ${known(info?.buildNumber)})`}
        </div>
        <div style={{ fontSize: 11, color: 'var(--tvq-text-muted)' }}>{known(info?.buildDate)}</div>
      </div>
    </div>
  );
}
