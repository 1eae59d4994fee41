// Canvas size: a standard size, width and height, the orientation, the frame depth, the overlap
// and the back margin, and the resulting dimensions. Lengths are shown and typed in the unit of
// the preferences; width and height hold the same 3,000 mm limit in either unit.

import { useTranslation } from 'react-i18next';
import { setBackMargin, setFrameDepth, setOverlap, setSize, swapOrientation } from '../../actions/jobSettings';
import type { Units } from '../../core/types';
import { isStandardSize, STANDARD_SIZES } from '../../geometry/sizes';
import { numberText, MM_PER_INCH, shownLength, storedLength, unitLabel } from '../../geometry/units';
import { useJobStore } from '../../stores/jobStore';
import { usePreferencesStore } from '../../stores/preferencesStore';
import { Caption, Row, Segmented, Stack } from '../controls';
import { SizeNumberField } from '../SizeNumberField';

/** Range of each length field in millimetres, and the inch steps. */
export const LENGTH_FIELDS = {
  side: { minMm: 50, maxMm: 3000, step: 1, minIn: 2, stepIn: 0.5 },
  frameDepth: { minMm: 10, maxMm: 100, step: 1, minIn: 0.4, maxIn: 4, stepIn: 0.25 },
  overlap: { minMm: 0, maxMm: 20, step: 0.5, minIn: 0, maxIn: 0.8, stepIn: 0.05 },
  backMargin: { minMm: 0, maxMm: 50, step: 1, minIn: 0, maxIn: 2, stepIn: 0.25 },
} as const;

type FieldRange = { minMm: number; maxMm: number; step: number; minIn: number; maxIn?: number; stepIn: number };

/** The field's range in the shown unit; without an inch maximum the millimetre one holds. */
export function rangeIn(field: FieldRange, units: Units) {
  if (units !== 'imperial') return { min: field.minMm, max: field.maxMm, step: field.step };
  return {
    min: field.minIn,
    max: field.maxIn ?? Math.floor((field.maxMm / MM_PER_INCH) * 100) / 100,
    step: field.stepIn,
  };
}

function LengthField({
  label,
  mm,
  field,
  units,
  onCommit,
  testId,
}: {
  label: string;
  mm: number;
  field: FieldRange;
  units: Units;
  onCommit: (mm: number) => void;
  testId: string;
}) {
  const range = rangeIn(field, units);
  return (
    <SizeNumberField
      label={label}
      value={shownLength(mm, units)}
      min={range.min}
      max={range.max}
      step={range.step}
      unit={unitLabel(units)}
      testId={testId}
      onCommit={(value) => {
        const mm = storedLength(value, units);
        // The sides hold their millimetre limit in inches too; the other fields have inch limits of their own.
        onCommit(field.maxIn === undefined ? Math.min(field.maxMm, mm) : mm);
      }}
    />
  );
}

export function SizeSection({ multiPanel }: { multiPanel: boolean }) {
  const { t } = useTranslation();
  const config = useJobStore((s) => s.settings.config);
  const units = usePreferencesStore((s) => s.units);
  const sizes = units === 'imperial' ? STANDARD_SIZES.imperial : STANDARD_SIZES.metric;
  const { widthMm, heightMm, frameDepthMm, overlapMm, backMarginMm } = config;
  const landscape = widthMm >= heightMm;
  const square = widthMm === heightMm;
  const custom = !isStandardSize(sizes, widthMm, heightMm);
  const current = sizes.find(
    (s) => (s.width === widthMm && s.height === heightMm) || (s.width === heightMm && s.height === widthMm),
  );
  const show = (mm: number) => numberText(shownLength(mm, units));
  const printedW = widthMm + 2 * frameDepthMm;
  const printedH = heightMm + 2 * frameDepthMm;
  const unit = unitLabel(units);

  return (
    <Stack>
      {!multiPanel && (
        <>
          <div>
            <Caption>{t('size.preset')}</Caption>
            <select
              aria-label={t('size.preset')}
              className="tvq-focus tvq-input"
              value={current ? `${current.width}x${current.height}` : 'custom'}
              onChange={(event) => {
                const [a, b] = event.currentTarget.value.split('x').map(Number);
                const long = Math.max(a, b);
                const short = Math.min(a, b);
                // The orientation stays: landscape or square takes the longer side across.
                if (landscape) setSize(long, short);
                else setSize(short, long);
              }}
              style={{ width: '100%' }}
            >
              {custom && (
                <option value="custom" disabled>
                  {`— ${t('common.custom')} —`}
                </option>
              )}
              <option disabled>{`— ${t('common.standardSizes')} —`}</option>
              {sizes.map((s) => (
                <option key={s.name} value={`${s.width}x${s.height}`}>
                  {`${s.name} — ${s.category}`}
                </option>
              ))}
            </select>
          </div>
          <Row>
            <LengthField
              label={t('size.width')}
              mm={widthMm}
              field={LENGTH_FIELDS.side}
              units={units}
              testId="size-width"
              onCommit={(mm) => setSize(mm, heightMm)}
            />
            <LengthField
              label={t('size.height')}
              mm={heightMm}
              field={LENGTH_FIELDS.side}
              units={units}
              testId="size-height"
              onCommit={(mm) => setSize(widthMm, mm)}
            />
          </Row>
          <Segmented
            label={t('size.landscape')}
            value={square ? null : landscape ? 'landscape' : 'portrait'}
            disabled={square}
            options={[
              ['landscape', t('size.landscape')],
              ['portrait', t('size.portrait')],
            ]}
            onChange={() => swapOrientation()}
          />
        </>
      )}
      <LengthField
        label={t('size.frameDepth')}
        mm={frameDepthMm}
        field={LENGTH_FIELDS.frameDepth}
        units={units}
        testId="size-frame-depth"
        onCommit={setFrameDepth}
      />
      <Row>
        <LengthField
          label={t('size.overlap')}
          mm={overlapMm}
          field={LENGTH_FIELDS.overlap}
          units={units}
          testId="size-overlap"
          onCommit={setOverlap}
        />
        <LengthField
          label={t('size.backMargin')}
          mm={backMarginMm}
          field={LENGTH_FIELDS.backMargin}
          units={units}
          testId="size-back-margin"
          onCommit={setBackMargin}
        />
      </Row>
      {!multiPanel && (
        <div
          data-testid="size-dimensions"
          style={{
            padding: '8px 10px',
            borderRadius: 6,
            background: 'var(--tvq-bg-deep)',
            fontSize: 11,
            display: 'grid',
            gridTemplateColumns: '1fr auto',
            rowGap: 2,
          }}
        >
          <div style={{ gridColumn: '1 / -1', color: 'var(--tvq-text-muted)', marginBottom: 2 }}>
            {t('size.dimensions')}
          </div>
          <span>{t('size.imageWithOverlap')}</span>
          <span className="tvq-mono">{`${show(widthMm + 2 * overlapMm)} × ${show(heightMm + 2 * overlapMm)} ${unit}`}</span>
          <span>{t('size.printed')}</span>
          <span className="tvq-mono">{`${show(printedW)} × ${show(printedH)} ${unit}`}</span>
          <span>{t('size.totalSize')}</span>
          <span className="tvq-mono">{`${show(printedW + 2 * backMarginMm)} × ${show(printedH + 2 * backMarginMm)} ${unit}`}</span>
        </div>
      )}
    </Stack>
  );
}
