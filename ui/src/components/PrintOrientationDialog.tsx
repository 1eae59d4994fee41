// Asks which way the print file goes onto the roll: as it is ("lengthwise") or turned by 90°
// ("crosswise"), with the printed size, the factors, the feed and the use of the roll width of
// each. For a batch it steps through the images and shows how they nest on the roll.

import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { CalibrationProfile, PrintOrientation } from '../core/types';
import { formatFactorPercent } from '../format/factorPercent';
import {
  effectiveRollWidth,
  recommendOrientation,
  type OrientationRecommendation,
  type PrintSize,
} from '../geometry/orientation';
import { evaluateBatchPlan } from '../geometry/rollNesting';
import { ModalDialog } from './ModalDialog';
import { OrientationPreview } from './OrientationPreview';
import { RollPlanView } from './RollPlanView';

export const ROLL_WIDTH_MIN_MM = 200;
export const ROLL_WIDTH_MAX_MM = 2500;

export interface OrientationCommit {
  orientations: PrintOrientation[];
  persist: boolean;
}

export interface PrintOrientationDialogProps {
  open: boolean;
  profile: Pick<CalibrationProfile, 'name' | 'factorLength' | 'factorWidth' | 'defaultOrientation'>;
  printWidthMm: number;
  printHeightMm: number;
  rollWidthLimitMm: number | null;
  initialOrientation?: PrintOrientation;
  initialPersist?: boolean;
  recommendation?: OrientationRecommendation | null;
  unitLabel: string;
  toDisplay: (mm: number) => number;
  onCommit: (commit: OrientationCommit) => void;
  onCancel: () => void;
  batch?: { index: number; total: number; fileName: string; thumbnailUrl: string | null } | null;
  onRollWidthOverride?: (mm: number | null) => void;
  batchImages?: PrintSize[];
  batchThumbnails?: (string | null)[];
  initialOrientations?: PrintOrientation[];
  initialFocusedIndex?: number;
  onFocusedIndexChange?: (index: number) => void;
}

/** The override typed into the roll-width field: a whole number of mm in range, null when emptied. */
export function parseRollWidthOverride(text: string): { value: number | null } | null {
  if (text.trim() === '') return { value: null };
  const mm = Math.round(Number(text));
  return Number.isFinite(mm) && mm >= ROLL_WIDTH_MIN_MM && mm <= ROLL_WIDTH_MAX_MM ? { value: mm } : null;
}

function firstOrientations(props: PrintOrientationDialogProps): PrintOrientation[] {
  if (props.initialOrientations && props.initialOrientations.length > 0) return [...props.initialOrientations];
  const recommended = props.recommendation?.recommended;
  return [props.initialOrientation ?? (recommended && recommended !== 'none' ? recommended : 'lengthwise')];
}

export function PrintOrientationDialog(props: PrintOrientationDialogProps) {
  if (!props.open) return null;
  return <OpenDialog {...props} />;
}

function OpenDialog(props: PrintOrientationDialogProps) {
  const { t } = useTranslation();
  const { profile, batch, toDisplay, unitLabel } = props;
  const batchImages = props.batchImages ?? [];
  const multi = batchImages.length > 1;
  const roll = effectiveRollWidth(props.rollWidthLimitMm);

  const [orientations, setOrientations] = useState<PrintOrientation[]>(() => firstOrientations(props));
  const [seenInitial, setSeenInitial] = useState(props.initialOrientations);
  const [focused, setFocused] = useState(props.initialFocusedIndex ?? 0);
  const [remember, setRemember] = useState(props.initialPersist ?? false);
  const [hovered, setHovered] = useState<number | null>(null);
  const [rollText, setRollText] = useState('');
  const [editingRoll, setEditingRoll] = useState(false);
  const batchKey = batch ? `${batch.index}/${batch.total}` : '';
  const [seenBatchKey, setSeenBatchKey] = useState(batchKey);

  // A new list of first choices resets the choices; another image of the batch ends roll editing.
  if (seenInitial !== props.initialOrientations) {
    setSeenInitial(props.initialOrientations);
    setOrientations(firstOrientations(props));
  }
  if (seenBatchKey !== batchKey) {
    setSeenBatchKey(batchKey);
    setEditingRoll(false);
    setRollText('');
  }

  const size: PrintSize = (multi && batchImages[focused]) || {
    printWidthMm: props.printWidthMm,
    printHeightMm: props.printHeightMm,
  };
  const w = size.printWidthMm;
  const h = size.printHeightMm;
  const plan = multi && roll !== null ? evaluateBatchPlan(batchImages, orientations, profile, roll) : null;
  // Each image of a batch is judged on its own size (the given recommendation is the first image's).
  const shown: OrientationRecommendation =
    (plan && plan.perImage[focused]) || (!multi && props.recommendation) || recommendOrientation(size, profile, roll);
  const current = orientations[focused] ?? 'lengthwise';

  const focus = (index: number) => {
    setFocused(index);
    props.onFocusedIndexChange?.(index);
  };
  const choose = (orientation: PrintOrientation) =>
    setOrientations((list) => list.map((o, i) => (i === focused ? orientation : o)));
  const step = (delta: number) => focus((focused + delta + batchImages.length) % batchImages.length);
  const flip = (index: number) => {
    focus(index);
    setOrientations((list) => list.map((o, i) => (i === index ? (o === 'crosswise' ? 'lengthwise' : 'crosswise') : o)));
  };
  const confirmRoll = () => {
    const parsed = parseRollWidthOverride(rollText);
    if (parsed) props.onRollWidthOverride?.(parsed.value);
    setEditingRoll(false);
  };
  const fmt = (mm: number) => toDisplay(mm).toFixed(1);

  const options = (['lengthwise', 'crosswise'] as const).map((orientation) => {
    const lengthwise = orientation === 'lengthwise';
    const printedLength = lengthwise ? h * profile.factorLength : w * profile.factorLength;
    const printedWidth = lengthwise ? w * profile.factorWidth : h * profile.factorWidth;
    const exceeds = roll !== null && printedWidth > roll;
    const feed = lengthwise ? shown.feedLengthLengthwiseMm : shown.feedLengthCrosswiseMm;
    const across = lengthwise ? shown.acrossRollLengthwiseMm : shown.acrossRollCrosswiseMm;
    return { orientation, lengthwise, printedLength, printedWidth, exceeds, feed, across };
  });

  return (
    <ModalDialog
      label={t('printOrientation.title')}
      onClose={props.onCancel}
      zIndex={120}
      closeOn="click"
      backdropTestId="orientation-backdrop"
      style={{ width: plan ? 920 : 640, maxWidth: '96vw', maxHeight: '94vh', overflow: 'auto', padding: 18, gap: 12 }}
    >
      <header style={{ display: 'flex', alignItems: 'center', gap: 10 }}>
        <h2 style={{ margin: 0, fontSize: 16 }}>{t('printOrientation.title')}</h2>
        {batch && (
          <span
            data-testid="batch-counter"
            style={{ fontSize: 11, padding: '2px 8px', borderRadius: 10, background: 'var(--tvq-accent-subtle)' }}
          >
            {t('printOrientation.batchCounter', { current: batch.index, total: batch.total })}
          </span>
        )}
        {multi && (
          <>
            <button type="button" className="tvq-button tvq-focus" aria-label="Previous image" onClick={() => step(-1)}>
              ←
            </button>
            <button type="button" className="tvq-button tvq-focus" aria-label="Next image" onClick={() => step(1)}>
              →
            </button>
            <button
              type="button"
              className="tvq-button tvq-focus"
              title={t('printOrientation.applyCurrentToAllTooltip')}
              onClick={() => setOrientations((list) => list.map(() => current))}
            >
              {t('printOrientation.applyCurrentToAll')}
            </button>
          </>
        )}
        <span style={{ flex: 1 }} />
        <button type="button" className="tvq-button tvq-focus" onClick={props.onCancel}>
          {t('printOrientation.close')}
        </button>
      </header>

      <div style={{ fontSize: 12, color: 'var(--tvq-text-secondary)' }}>
        {t('printOrientation.subtitle', {
          profile: profile.name,
          length: formatFactorPercent(profile.factorLength),
          width: formatFactorPercent(profile.factorWidth),
        })}
      </div>
      {batch && (
        <div data-testid="batch-file" style={{ fontFamily: 'monospace', fontSize: 12 }}>
          {batch.fileName}
        </div>
      )}

      <div style={{ display: 'flex', alignItems: 'center', gap: 6, fontSize: 12 }} data-testid="roll-width">
        <span>{t('printOrientation.rollWidthOverrideLabel')}:</span>
        {editingRoll ? (
          <>
            <input
              type="number"
              step={1}
              min={ROLL_WIDTH_MIN_MM}
              max={ROLL_WIDTH_MAX_MM}
              placeholder={roll !== null ? String(roll) : 'mm'}
              value={rollText}
              autoFocus
              onChange={(event) => setRollText(event.target.value)}
              style={{ width: 80 }}
            />
            <span>mm</span>
            <button type="button" className="tvq-button tvq-focus" aria-label="✓" onClick={confirmRoll}>
              ✓
            </button>
            <button
              type="button"
              className="tvq-button tvq-focus"
              aria-label="✕"
              onClick={() => {
                setEditingRoll(false);
                setRollText('');
              }}
            >
              ✕
            </button>
          </>
        ) : (
          <>
            <strong>{roll !== null ? `${roll} mm` : '—'}</strong>
            <button
              type="button"
              className="tvq-focus"
              onClick={() => {
                setRollText(roll !== null ? String(roll) : '');
                setEditingRoll(true);
              }}
              style={{ padding: 0, color: 'var(--tvq-accent)', textDecoration: 'underline', fontSize: 12 }}
            >
              {t('printOrientation.rollWidthOverrideEdit')}
            </button>
          </>
        )}
      </div>

      <div style={{ display: 'flex', gap: 14, alignItems: 'flex-start' }}>
        <div style={{ display: 'flex', gap: 12, flex: 1 }}>
          {options.map((o) => {
            const n = o.lengthwise ? 1 : 2;
            const recommended = !o.exceeds && shown.recommended === o.orientation;
            return (
              <button
                key={o.orientation}
                type="button"
                data-testid={`orientation-${o.orientation}`}
                aria-pressed={current === o.orientation}
                disabled={o.exceeds}
                onClick={() => choose(o.orientation)}
                style={{
                  flex: 1,
                  textAlign: 'left',
                  display: 'flex',
                  flexDirection: 'column',
                  gap: 4,
                  padding: 12,
                  borderRadius: 10,
                  border: `2px solid ${current === o.orientation ? 'var(--tvq-accent)' : 'var(--tvq-border)'}`,
                  background: 'var(--tvq-bg-surface)',
                  color: 'var(--tvq-text-primary)',
                  opacity: o.exceeds ? 0.55 : 1,
                  cursor: o.exceeds ? 'not-allowed' : 'pointer',
                }}
              >
                <span style={{ display: 'flex', alignItems: 'center', gap: 8 }}>
                  <span style={{ fontSize: 11, color: 'var(--tvq-text-muted)' }}>
                    {t(`printOrientation.option${n}Title`)}
                  </span>
                  <strong style={{ fontSize: 13 }}>{t(`printOrientation.option${n}Heading`)}</strong>
                  {recommended && (
                    <span
                      data-testid="recommended-badge"
                      title={t(`printOrientation.recommendReason_${shown.reason}`)}
                      style={{ marginLeft: 'auto', color: 'var(--tvq-green)', fontSize: 11 }}
                    >
                      {t('printOrientation.recommendedBadge')}
                    </span>
                  )}
                </span>
                <OrientationPreview
                  printWidthMm={w}
                  printHeightMm={h}
                  rotated={!o.lengthwise}
                  rotationLabel={t(`printOrientation.option${n}RotationLabel`)}
                  active={current === o.orientation}
                  imageUrl={multi ? props.batchThumbnails?.[focused] : batch?.thumbnailUrl}
                  rollWidthMm={roll}
                />
                <span style={{ fontSize: 12 }}>{t(`printOrientation.option${n}Direction`)}</span>
                <span style={{ fontSize: 12 }}>
                  {t('printOrientation.printedSize', {
                    l: fmt(o.printedLength),
                    w: fmt(o.printedWidth),
                    unit: unitLabel,
                  })}
                </span>
                <span style={{ fontSize: 12 }}>
                  {t('printOrientation.appliedFactors', {
                    h: o.lengthwise
                      ? formatFactorPercent(profile.factorWidth)
                      : formatFactorPercent(profile.factorLength),
                    v: o.lengthwise
                      ? formatFactorPercent(profile.factorLength)
                      : formatFactorPercent(profile.factorWidth),
                  })}
                </span>
                <span style={{ fontSize: 12 }}>
                  {t('printOrientation.feedLengthEstimate', {
                    feed: fmt(o.feed),
                    utilization: roll !== null ? Math.min(100, Math.round((o.across / roll) * 100)) : '–',
                    unit: unitLabel,
                  })}
                </span>
                {o.exceeds && (
                  <span style={{ fontSize: 12, color: 'var(--tvq-red)' }}>
                    {shown.reason === 'neitherFits'
                      ? t('printOrientation.exceedsRollWidthBoth')
                      : t('printOrientation.exceedsRollWidth')}
                  </span>
                )}
                <span style={{ fontSize: 11, color: 'var(--tvq-text-muted)' }}>
                  {t(`printOrientation.option${n}Hint`)}
                </span>
              </button>
            );
          })}
        </div>
        {plan && roll !== null && (
          <RollPlanView
            plan={plan}
            currentIndex={focused}
            rollWidthMm={roll}
            thumbnails={props.batchThumbnails ?? []}
            hoveredIdx={hovered}
            orientations={orientations}
            onHoverChange={setHovered}
            toDisplay={toDisplay}
            unitLabel={unitLabel}
            onJumpToImage={flip}
          />
        )}
      </div>

      <footer style={{ display: 'flex', alignItems: 'center', gap: 10 }}>
        {!multi && (
          <label style={{ display: 'flex', alignItems: 'center', gap: 6, fontSize: 12 }}>
            <input type="checkbox" checked={remember} onChange={(event) => setRemember(event.target.checked)} />
            {t('printOrientation.rememberForProfile')}
          </label>
        )}
        <span style={{ flex: 1 }} />
        <button type="button" className="tvq-button tvq-focus" onClick={props.onCancel}>
          {t('printOrientation.cancel')}
        </button>
        <button
          type="button"
          className="tvq-button tvq-button-primary tvq-focus"
          onClick={() => props.onCommit({ orientations: [...orientations], persist: !multi && remember })}
        >
          {t('printOrientation.startExport')}
        </button>
      </footer>
    </ModalDialog>
  );
}
