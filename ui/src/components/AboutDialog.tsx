// The product's name, version, build and build date.

import { useEffect, useRef, useState } from 'react';
import { loadAppInfo } from '../actions/appInfo';
import type { AppInfo } from '../core/types';
import { CloseIcon } from './icons';
import { ModalDialog } from './ModalDialog';

export function AboutDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  const [info, setInfo] = useState<AppInfo | null>(null);
  const asked = useRef(false);

  useEffect(() => {
    if (!open || asked.current) return;
    asked.current = true;
    void loadAppInfo().then((loaded) => {
      if (loaded) setInfo(loaded);
    });
  }, [open]);

  if (!open) return null;
  const known = (value: unknown) => (value === undefined || value === null || value === '' ? '…' : String(value));

  return (
    <ModalDialog
      label="Tolvance"
      onClose={onClose}
      backdropTestId="about-backdrop"
      style={{ position: 'relative', width: 340, padding: '2rem', alignItems: 'center', textAlign: 'center', gap: 6 }}
    >
      <button
        type="button"
        aria-label="Close"
        className="tvq-focus tvq-hover"
        onClick={onClose}
        style={{
          position: 'absolute',
          top: 10,
          right: 10,
          padding: 4,
          borderRadius: 6,
          color: 'var(--tvq-text-muted)',
        }}
      >
        <CloseIcon />
      </button>
      <img src="/logo-32.png" alt="" width={64} height={64} draggable={false} style={{ borderRadius: 12 }} />
      <div style={{ fontSize: 18, fontWeight: 700, marginTop: 6 }}>Tolvance</div>
      <div data-testid="about-version" style={{ fontSize: 13, color: 'var(--tvq-text-secondary)' }}>
        {`Version ${known(info?.version)} (Build ${known(info?.buildNumber)})`}
      </div>
      <div style={{ fontSize: 11, color: 'var(--tvq-text-muted)' }}>{known(info?.buildDate)}</div>
    </ModalDialog>
  );
}
