// A menu opened by the right button: a frame at the pointer, kept inside the window, that the
// next press elsewhere closes; its entries and separators.

import { useEffect, type ReactNode } from 'react';
import { pointAnchor, POPUP_MARGIN } from '../geometry/popupPlacement';
import { usePopupPlacement } from './usePopupPlacement';

/** Wider entries (a row of buttons) wrap rather than stretch the menu across the window. */
const MENU_MAX_WIDTH = 300;

/** `x`, `y`: the pointer in the window, where the menu opens (or flips away from). */
export function MenuFrame({
  x,
  y,
  onClose,
  children,
  testId,
}: {
  x: number;
  y: number;
  onClose(): void;
  children: ReactNode;
  testId?: string;
}) {
  const { ref, style } = usePopupPlacement<HTMLDivElement>(pointAnchor(x, y));
  useEffect(() => {
    // The next press anywhere else closes the menu.
    const close = (e: PointerEvent) => {
      if (!ref.current?.contains(e.target as Node)) onClose();
    };
    window.addEventListener('pointerdown', close, true);
    return () => window.removeEventListener('pointerdown', close, true);
  }, [onClose, ref]);
  return (
    <div
      ref={ref}
      role="menu"
      data-testid={testId}
      onContextMenu={(e) => e.preventDefault()}
      className="tvq-scrollbar"
      style={{
        ...style,
        zIndex: 50,
        minWidth: 180,
        width: 'max-content',
        maxWidth: `min(${MENU_MAX_WIDTH}px, calc(100vw - ${2 * POPUP_MARGIN}px))`,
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
