// A length field: typed text is a draft while the field has the focus and is committed when it
// loses it or on Enter; a field only looked at commits nothing, so an undo meanwhile stays. The
// arrow keys step by the field's step and commit at once, as does a change made without the
// focus. A committed number is clamped to the field's range (in the shown unit); text that is no
// number changes nothing. A decimal comma is taken as a point.

import { useId, useRef, useState, type KeyboardEvent } from 'react';
import { numberText, parseTypedNumber } from '../geometry/units';

export interface SizeNumberFieldProps {
  label: string;
  /** In the shown unit. */
  value: number;
  onCommit(value: number): void;
  min?: number;
  max?: number;
  step?: number;
  unit?: string;
  testId?: string;
  /** The label is read out but not shown (compact rows of fields). */
  hideLabel?: boolean;
  /** A fixed width in pixels instead of filling its row. */
  width?: number;
}

export function SizeNumberField({
  label,
  value,
  onCommit,
  min = 0,
  max = 3000,
  step = 1,
  unit = 'mm',
  testId,
  hideLabel = false,
  width,
}: SizeNumberFieldProps) {
  const id = useId();
  const [draft, setDraft] = useState<string | null>(null);
  // The click that gave the focus would place the caret and undo the selection of the whole text.
  const justFocused = useRef(false);

  const clamp = (v: number) => Math.min(max, Math.max(min, v));

  const commit = (text: string) => {
    const typed = parseTypedNumber(text);
    if (typed === null) return;
    const clamped = clamp(typed);
    if (clamped !== value) onCommit(clamped);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') {
      event.currentTarget.blur();
    } else if (event.key === 'ArrowUp' || event.key === 'ArrowDown') {
      event.preventDefault();
      const base = parseTypedNumber(event.currentTarget.value) ?? value;
      // Steps land on the step's grid, as a spinner's do.
      const steps = Math.round(base / step) + (event.key === 'ArrowUp' ? 1 : -1);
      const next = clamp(Math.round(steps * step * 1000) / 1000);
      setDraft(null);
      if (next !== value) onCommit(next);
    }
  };

  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: 3, flex: width ? 'none' : 1, minWidth: 0, width }}>
      {!hideLabel && (
        <label htmlFor={id} style={{ fontSize: 11, color: 'var(--tvq-text-muted)' }}>
          {label}
        </label>
      )}
      <div style={{ position: 'relative' }}>
        <input
          id={id}
          data-testid={testId}
          className="tvq-focus tvq-input"
          type="text"
          inputMode="decimal"
          role="spinbutton"
          aria-label={hideLabel ? label : undefined}
          aria-valuemin={min}
          aria-valuemax={max}
          aria-valuenow={value}
          value={draft ?? numberText(value)}
          onFocus={(event) => {
            event.currentTarget.select();
            justFocused.current = true;
          }}
          onMouseUp={(event) => {
            if (justFocused.current) event.preventDefault();
            justFocused.current = false;
          }}
          onChange={(event) => {
            if (document.activeElement === event.currentTarget) setDraft(event.currentTarget.value);
            else commit(event.currentTarget.value);
          }}
          onBlur={(event) => {
            if (draft !== null) commit(event.currentTarget.value);
            setDraft(null);
          }}
          onKeyDown={onKeyDown}
          style={{ width: '100%', paddingRight: unit ? 30 : undefined }}
        />
        {unit && (
          <span
            style={{
              position: 'absolute',
              right: 8,
              top: '50%',
              transform: 'translateY(-50%)',
              fontSize: 10,
              color: 'var(--tvq-text-muted)',
              pointerEvents: 'none',
            }}
          >
            {unit}
          </span>
        )}
      </div>
    </div>
  );
}
