// The frame every modal dialog shares: a dimmed backdrop that closes the dialog when pressed (or,
// with `closeOn` "click", when a click both starts and ends on it; with "none", never), and Escape
// to close while it is shown; and the title row with its close button.

import { useEffect, useRef, type CSSProperties, type ReactNode } from 'react';
import { CloseIcon } from './icons';

export function ModalDialog({
  label,
  onClose,
  style,
  backdropTestId,
  zIndex = 100,
  closeOn = 'press',
  children,
}: {
  label: string;
  onClose: () => void;
  style: CSSProperties;
  backdropTestId?: string;
  zIndex?: number;
  closeOn?: 'press' | 'click' | 'none';
  children: ReactNode;
}) {
  const pressedOnBackdrop = useRef(false);
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onClose]);

  return (
    <div
      data-testid={backdropTestId}
      onMouseDown={(event) => {
        pressedOnBackdrop.current = event.target === event.currentTarget;
        if (pressedOnBackdrop.current && closeOn === 'press') onClose();
      }}
      onClick={(event) => {
        if (closeOn === 'click' && pressedOnBackdrop.current && event.target === event.currentTarget) onClose();
      }}
      style={{
        position: 'fixed',
        inset: 0,
        zIndex,
        background: 'rgba(0, 0, 0, 0.55)',
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-label={label}
        style={{
          borderRadius: 12,
          border: '1px solid var(--tvq-border)',
          background: 'var(--tvq-bg-raised)',
          display: 'flex',
          flexDirection: 'column',
          ...style,
        }}
      >
        {children}
      </div>
    </div>
  );
}

/** A dialog's title row: the title and a close button at its right. */
export function DialogTitle({
  title,
  closeLabel,
  onClose,
}: {
  title: string;
  closeLabel: string;
  onClose: () => void;
}) {
  return (
    <div style={{ display: 'flex', alignItems: 'center' }}>
      <div style={{ fontSize: 15, fontWeight: 600, flex: 1 }}>{title}</div>
      <button
        type="button"
        className="tvq-focus tvq-hover"
        aria-label={closeLabel}
        onClick={onClose}
        style={{ padding: 4, borderRadius: 6, color: 'var(--tvq-text-muted)', display: 'inline-flex' }}
      >
        <CloseIcon />
      </button>
    </div>
  );
}
