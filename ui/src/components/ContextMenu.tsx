// A menu opened by the right button: a frame at the pointer that the next press elsewhere closes,
// its entries and separators.

import { useEffect, useRef, type ReactNode } from 'react';

/** Where a menu opens: at the pointer, kept away from the window's right and bottom edges. */
export function menuPosition(
  x: number,
  y: number,
  keepRight: number,
  keepBottom: number,
): { left: number; top: number } {
  return {
    left: Math.max(0, Math.min(x, window.innerWidth - keepRight)),
    top: Math.max(0, Math.min(y, window.innerHeight - keepBottom)),
  };
}

export function MenuFrame({
  left,
  top,
  onClose,
  children,
  testId,
}: {
  left: number;
  top: number;
  onClose(): void;
  children: ReactNode;
  testId?: string;
}) {
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    // The next press anywhere else closes the menu.
    const close = (e: PointerEvent) => {
      if (!ref.current?.contains(e.target as Node)) onClose();
    };
    window.addEventListener('pointerdown', close, true);
    return () => window.removeEventListener('pointerdown', close, true);
  }, [onClose]);
  return (
    <div
      ref={ref}
      role="menu"
      data-testid={testId}
      onContextMenu={(e) => e.preventDefault()}
      style={{
        position: 'fixed',
        left,
        top,
        zIndex: 50,
        minWidth: 180,
        padding: 4,
        borderRadius: 8,
        background: 'var(--tvq-bg-raised)',
        border: '1px solid var(--tvq-border)',
        boxShadow: '0 8px 24px rgba(0, 0, 0, 0.35)',
        fontSize: 12,
      }}
    >
      {children}
    </div>
  );
}

export function MenuEntry({
  label,
  onChoose,
  disabled,
  danger,
}: {
  label: string;
  onChoose(): void;
  disabled?: boolean;
  danger?: boolean;
}) {
  return (
    <button
      type="button"
      role="menuitem"
      className="tvq-hover"
      disabled={disabled}
      onClick={onChoose}
      style={{
        display: 'block',
        width: '100%',
        textAlign: 'left',
        padding: '5px 10px',
        borderRadius: 5,
        color: danger ? 'var(--tvq-red)' : disabled ? 'var(--tvq-text-muted)' : 'var(--tvq-text-primary)',
        opacity: disabled ? 0.6 : 1,
      }}
    >
      {label}
    </button>
  );
}

export const MenuSeparator = () => (
  <div role="separator" style={{ height: 1, margin: '4px 2px', background: 'var(--tvq-border)' }} />
);
