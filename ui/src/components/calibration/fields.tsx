// The pieces the calibration views share: buttons, labelled fields, the roll width and the
// line with the live factors.

import type { ButtonHTMLAttributes, CSSProperties, ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { Units } from '../../core/types';
import { formatFactorPercent } from '../../format/factorPercent';
import { parseRollWidth, ROLL_WIDTH_MAX_MM, ROLL_WIDTH_MIN_MM } from './rules';

export const ERROR_RED = '#e57373';

const buttonBase: CSSProperties = {
  padding: '6px 12px',
  borderRadius: 6,
  fontSize: 12,
  border: '1px solid var(--tvq-border)',
};

export function Button({ primary, style, ...props }: ButtonHTMLAttributes<HTMLButtonElement> & { primary?: boolean }) {
  return (
    <button
      type="button"
      className="tvq-focus tvq-hover"
      {...props}
      style={{
        ...buttonBase,
        background: primary ? 'var(--tvq-accent)' : 'var(--tvq-bg-surface)',
        color: primary ? 'var(--tvq-accent-text)' : 'var(--tvq-text-primary)',
        opacity: props.disabled ? 0.5 : 1,
        cursor: props.disabled ? 'default' : 'pointer',
        ...style,
      }}
    />
  );
}

/** A row of choices, the chosen one with a 2 px accent border. */
export function Choices<T extends string | number | null>({
  value,
  options,
  onChange,
}: {
  value: T;
  options: readonly (readonly [T, string])[];
  onChange: (value: T) => void;
}) {
  return (
    <div role="group" style={{ display: 'flex', flexWrap: 'wrap', gap: 6 }}>
      {options.map(([option, label]) => (
        <button
          key={String(option)}
          type="button"
          className="tvq-focus tvq-hover"
          aria-pressed={option === value}
          onClick={() => onChange(option)}
          style={{
            ...buttonBase,
            border: option === value ? '2px solid var(--tvq-accent)' : '1px solid var(--tvq-border)',
            background: 'var(--tvq-bg-surface)',
          }}
        >
          {label}
        </button>
      ))}
    </div>
  );
}

export function Field({ label, children, note }: { label: string; children: ReactNode; note?: ReactNode }) {
  return (
    <label style={{ display: 'flex', flexDirection: 'column', gap: 4, fontSize: 12 }}>
      <span style={{ color: 'var(--tvq-text-secondary)' }}>{label}</span>
      {children}
      {note}
    </label>
  );
}

export const inputStyle: CSSProperties = {
  padding: '5px 8px',
  borderRadius: 6,
  border: '1px solid var(--tvq-border)',
  background: 'var(--tvq-bg-input)',
  color: 'var(--tvq-text-primary)',
  fontSize: 12,
};

export function Note({ children, error }: { children: ReactNode; error?: boolean }) {
  return (
    <span
      role={error ? 'alert' : undefined}
      style={{ fontSize: 11, color: error ? ERROR_RED : 'var(--tvq-text-muted)', lineHeight: 1.4 }}
    >
      {children}
    </span>
  );
}

/** "Kalibrierung aktiv: Länge +… % · Breite -… %" for two factors, each with its own sign. */
export function useFactorText(): (factorLength: number, factorWidth: number) => string {
  const { t } = useTranslation();
  return (factorLength, factorWidth) =>
    t('calibration.activeHint', {
      length: formatFactorPercent(factorLength),
      width: formatFactorPercent(factorWidth),
    });
}

export function RollWidthField({
  value,
  units,
  onChange,
}: {
  value: string;
  units: Units;
  onChange: (value: string) => void;
}) {
  const { t } = useTranslation();
  const imperial = units === 'imperial';
  const { invalid } = parseRollWidth(value, units);
  return (
    <Field
      label={t('calibration.rollWidthLabel')}
      note={
        invalid ? (
          <Note error>{t(imperial ? 'calibration.rollWidthInvalidImperial' : 'calibration.rollWidthInvalid')}</Note>
        ) : (
          <Note>{t('calibration.rollWidthHelp')}</Note>
        )
      }
    >
      <input
        type="number"
        className="tvq-focus"
        data-testid="calibration-roll-width"
        value={value}
        step={imperial ? 0.5 : 1}
        min={imperial ? 8 : ROLL_WIDTH_MIN_MM}
        max={imperial ? 98 : ROLL_WIDTH_MAX_MM}
        placeholder={t(imperial ? 'calibration.rollWidthPlaceholderImperial' : 'calibration.rollWidthPlaceholder')}
        onChange={(event) => onChange(event.target.value)}
        style={{ ...inputStyle, borderColor: invalid ? ERROR_RED : 'var(--tvq-border)' }}
      />
    </Field>
  );
}

/** A measured length; red with the plausible range while a typed value cannot be used. */
export function MeasuredField({
  label,
  value,
  placeholder,
  invalid,
  rangeText,
  testId,
  onChange,
}: {
  label: string;
  value: string;
  placeholder: string;
  invalid: boolean;
  rangeText: string;
  testId: string;
  onChange: (value: string) => void;
}) {
  return (
    <Field label={label} note={invalid ? <Note error>{rangeText}</Note> : undefined}>
      <input
        type="number"
        className="tvq-focus"
        data-testid={testId}
        step={0.1}
        value={value}
        placeholder={placeholder}
        onChange={(event) => onChange(event.target.value)}
        style={{ ...inputStyle, borderColor: invalid ? ERROR_RED : 'var(--tvq-border)' }}
      />
    </Field>
  );
}
