// The small controls the sidebar sections share: a caption, a segmented switch, a check box, a
// select, and a slider whose drag is one undo step.

import { useId, type ReactNode } from 'react';
import { begin, commit } from '../history/undo';

export function Caption({ children }: { children: ReactNode }) {
  return <div style={{ fontSize: 11, color: 'var(--tvq-text-muted)', marginBottom: 4 }}>{children}</div>;
}

export function Row({ children, gap = 8 }: { children: ReactNode; gap?: number }) {
  return <div style={{ display: 'flex', gap, alignItems: 'flex-end' }}>{children}</div>;
}

export function Stack({ children, gap = 10 }: { children: ReactNode; gap?: number }) {
  return <div style={{ display: 'flex', flexDirection: 'column', gap }}>{children}</div>;
}

export function Segmented<T extends string>({
  value,
  options,
  onChange,
  disabled = false,
  label,
}: {
  value: T | null;
  options: readonly [T, string][];
  onChange: (value: T) => void;
  disabled?: boolean;
  label?: string;
}) {
  return (
    <div
      role="group"
      aria-label={label}
      style={{
        display: 'flex',
        gap: 2,
        padding: 3,
        borderRadius: 7,
        background: 'var(--tvq-bg-deep)',
        opacity: disabled ? 0.4 : 1,
      }}
    >
      {options.map(([option, text]) => (
        <button
          key={option}
          type="button"
          className="tvq-focus"
          aria-pressed={option === value}
          disabled={disabled}
          onClick={() => option !== value && onChange(option)}
          style={{
            flex: 1,
            padding: '4px 8px',
            borderRadius: 5,
            fontSize: 12,
            background: option === value ? 'var(--tvq-bg-surface)' : 'transparent',
            color: option === value ? 'var(--tvq-text-primary)' : 'var(--tvq-text-muted)',
          }}
        >
          {text}
        </button>
      ))}
    </div>
  );
}

export function Check({
  label,
  checked,
  onChange,
}: {
  label: string;
  checked: boolean;
  onChange: (checked: boolean) => void;
}) {
  return (
    <label style={{ display: 'flex', alignItems: 'center', gap: 8, fontSize: 12, cursor: 'pointer' }}>
      <input
        type="checkbox"
        className="tvq-focus"
        checked={checked}
        onChange={(event) => onChange(event.currentTarget.checked)}
        style={{ accentColor: 'var(--tvq-accent)' }}
      />
      <span>{label}</span>
    </label>
  );
}

export function Select<T extends string>({
  label,
  value,
  options,
  onChange,
}: {
  label: string;
  value: T;
  options: readonly [T, string][];
  onChange: (value: T) => void;
}) {
  const id = useId();
  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: 3, flex: 1, minWidth: 0 }}>
      <label htmlFor={id} style={{ fontSize: 11, color: 'var(--tvq-text-muted)' }}>
        {label}
      </label>
      <select
        id={id}
        className="tvq-focus tvq-input"
        value={value}
        onChange={(event) => onChange(event.currentTarget.value as T)}
      >
        {options.map(([option, text]) => (
          <option key={option} value={option}>
            {text}
          </option>
        ))}
      </select>
    </div>
  );
}

/**
 * A slider with its value shown beside the label. Dragging it is one gesture: one undo step
 * named `gesture` from press to release; keyboard steps are single edits.
 */
export function Slider({
  label,
  value,
  min,
  max,
  step = 1,
  suffix,
  gesture,
  onChange,
}: {
  label: string;
  value: number;
  min: number;
  max: number;
  step?: number;
  suffix: string;
  gesture: string;
  onChange: (value: number) => void;
}) {
  const id = useId();
  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: 3 }}>
      <div style={{ display: 'flex', justifyContent: 'space-between', fontSize: 11, color: 'var(--tvq-text-muted)' }}>
        <label htmlFor={id}>{label}</label>
        <span style={{ fontFamily: 'ui-monospace, monospace', color: 'var(--tvq-text-secondary)' }}>
          {`${value}${suffix}`}
        </span>
      </div>
      <input
        id={id}
        type="range"
        className="tvq-focus"
        min={min}
        max={max}
        step={step}
        value={value}
        onPointerDown={() => {
          begin(gesture);
          // The release may happen outside the slider.
          window.addEventListener('pointerup', () => commit(), { once: true });
        }}
        onBlur={() => commit()}
        onChange={(event) => onChange(Number(event.currentTarget.value))}
        style={{ width: '100%', accentColor: 'var(--tvq-accent)' }}
      />
    </div>
  );
}
