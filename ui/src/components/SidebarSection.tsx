// A collapsible section of the sidebar; its content exists only while it is open.

import { useRef, useState, type ReactNode } from 'react';
import { ChevronIcon } from './icons';

export function SidebarSection({
  title,
  defaultOpen = false,
  children,
}: {
  title: string;
  defaultOpen?: boolean;
  children?: ReactNode;
}) {
  const [open, setOpen] = useState(defaultOpen);
  const ref = useRef<HTMLElement>(null);

  const toggle = () => {
    const opening = !open;
    setOpen(opening);
    if (opening) {
      requestAnimationFrame(() => ref.current?.scrollIntoView?.({ behavior: 'smooth', block: 'nearest' }));
    }
  };

  return (
    <section ref={ref} style={{ borderBottom: '1px solid var(--tvq-border-subtle)' }}>
      <button
        type="button"
        className="tvq-focus tvq-hover"
        aria-expanded={open}
        onClick={toggle}
        style={{
          width: '100%',
          display: 'flex',
          alignItems: 'center',
          gap: 8,
          padding: '10px 14px',
          textAlign: 'left',
          color: 'var(--tvq-text-secondary)',
        }}
      >
        <ChevronIcon open={open} />
        <span style={{ textTransform: 'uppercase', fontSize: '0.85rem', fontWeight: 600, letterSpacing: '0.08em' }}>
          {title}
        </span>
      </button>
      {open && <div style={{ padding: '4px 14px 14px' }}>{children}</div>}
    </section>
  );
}
