// A yes-or-no question before an action that cannot be taken back: Enter confirms, Escape or a
// press on the backdrop cancels.

import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { ModalDialog } from './ModalDialog';

export function ConfirmDialog({
  open,
  title,
  message,
  confirmLabel,
  cancelLabel,
  danger = false,
  onConfirm,
  onCancel,
}: {
  open: boolean;
  title: string;
  message: string;
  confirmLabel?: string;
  cancelLabel?: string;
  danger?: boolean;
  onConfirm: () => void;
  onCancel: () => void;
}) {
  const { t } = useTranslation();
  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Enter') return;
      event.preventDefault();
      onConfirm();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [open, onConfirm]);

  if (!open) return null;
  return (
    <ModalDialog
      label={title}
      onClose={onCancel}
      zIndex={130}
      style={{ width: 360, maxWidth: '92vw', padding: 18, gap: 12 }}
    >
      <h2 style={{ margin: 0, fontSize: 15 }}>{title}</h2>
      <p style={{ margin: 0, fontSize: 13, color: 'var(--tvq-text-secondary)', whiteSpace: 'pre-line' }}>{message}</p>
      <div style={{ display: 'flex', justifyContent: 'flex-end', gap: 8 }}>
        <button type="button" className="tvq-button tvq-focus" onClick={onCancel}>
          {cancelLabel ?? t('confirm.cancel')}
        </button>
        <button
          type="button"
          className="tvq-button tvq-button-primary tvq-focus"
          onClick={onConfirm}
          style={danger ? { background: 'var(--tvq-red)', color: '#fff' } : undefined}
        >
          {confirmLabel ?? t('confirm.confirm')}
        </button>
      </div>
    </ModalDialog>
  );
}
