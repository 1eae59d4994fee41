// The four steps of a new calibration: test size, test image, print and dry, measured values.

import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { askPatternPath, writePatternSheet } from '../../actions/calibrationPattern';
import type { CalibrationProfile } from '../../core/types';
import { errorText } from '../../format/errorText';
import { currentLanguage } from '../../i18n/setup';
import { saveCalibrationProfile } from '../../actions/calibrationProfiles';
import { usePreferencesStore } from '../../stores/preferencesStore';
import { Button, Choices, Field, inputStyle, MeasuredField, Note, RollWidthField, useFactorText } from './fields';
import {
  calibrationFactor,
  defaultProfileName,
  measuredIsValid,
  measuredRange,
  parseRollWidth,
  patternFileName,
  TEST_SIZES,
  testSize,
  toDisplay,
  unitLabel,
} from './rules';
import { clearWizardState, type CalibrationWizardState, type PatternVariant, storeWizardState } from './wizardState';

function StepBar({ step }: { step: number }) {
  return (
    <div style={{ display: 'flex', gap: 4 }} aria-hidden="true">
      {[1, 2, 3, 4].map((n) => (
        <div
          key={n}
          style={{
            flex: 1,
            height: 4,
            borderRadius: 2,
            background: n <= step ? 'var(--tvq-accent)' : 'var(--tvq-bg-surface)',
          }}
        />
      ))}
    </div>
  );
}

export function CalibrationWizard({
  state,
  onChange,
  resumed,
  confirmDiscard,
  onLeave,
  onSaved,
}: {
  state: CalibrationWizardState;
  onChange: (state: CalibrationWizardState) => void;
  resumed: boolean;
  /** Asks whether to discard the stored progress; runs `then` when the user agrees. */
  confirmDiscard: (then: () => void) => void;
  /** Back to the list: after cancelling or "continue later". */
  onLeave: () => void;
  /** Back to the list after the new profile was stored and made active. */
  onSaved: () => void;
}) {
  const { t, i18n } = useTranslation();
  const units = usePreferencesStore((s) => s.units);
  const factorText = useFactorText();
  const [exporting, setExporting] = useState(false);
  const [exportError, setExportError] = useState<string | null>(null);
  const [saveError, setSaveError] = useState<string | null>(null);

  const test = testSize(units, state.sizeIdx);
  const unit = unitLabel(units);
  const sizes = { l: toDisplay(test.lengthMm, units), w: toDisplay(test.widthMm, units), unit };
  const set = (change: Partial<CalibrationWizardState>) => onChange({ ...state, ...change });

  const factorLength = calibrationFactor(test.lengthMm, state.measuredLength, units);
  const factorWidth = calibrationFactor(test.widthMm, state.measuredWidth, units);
  const lengthValid = measuredIsValid(test.lengthMm, state.measuredLength, units);
  const widthValid = measuredIsValid(test.widthMm, state.measuredWidth, units);
  const rangeText = (nominalMm: number) =>
    t('calibration.measuredOutOfRange', { ...measuredRange(nominalMm, units), unit });

  async function exportPattern() {
    let outputPath: string | null;
    try {
      outputPath = await askPatternPath(
        t('calibration.exportButton').replace(/…$/, ''),
        patternFileName(test, state.variant),
      );
    } catch (error) {
      setExportError(errorText(error));
      return;
    }
    if (!outputPath) return;
    setExporting(true);
    setExportError(null);
    const args = {
      widthMm: test.widthMm,
      heightMm: test.lengthMm,
      variant: state.variant,
      lang: currentLanguage(i18n),
      unit: units,
      outputPath,
    };
    // The failure is shown under the button, not in the status bar.
    const failure = await writePatternSheet(args);
    setExporting(false);
    if (failure !== null) setExportError(failure);
  }

  async function saveProfile() {
    const rollWidth = parseRollWidth(state.rollWidth, units).mm;
    const profile: CalibrationProfile = {
      id: '',
      name: state.name.trim() || defaultProfileName(test),
      factorLength,
      factorWidth,
      testWidthMm: test.widthMm,
      testLengthMm: test.lengthMm,
      defaultOrientation: null,
      ...(rollWidth === undefined ? {} : { rollWidthMm: rollWidth }),
      notes: state.notes.trim(),
      createdAt: '',
    };
    let saved: CalibrationProfile;
    try {
      saved = await saveCalibrationProfile(profile);
    } catch (error) {
      setSaveError(errorText(error));
      return;
    }
    usePreferencesStore.getState().setActiveCalibrationProfileId(saved.id);
    clearWizardState();
    onSaved();
  }

  function cancel() {
    const leave = () => {
      clearWizardState();
      onLeave();
    };
    if (resumed) confirmDiscard(leave);
    else leave();
  }

  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: 14 }}>
      <StepBar step={state.step} />
      {state.step === 1 && (
        <>
          <h3 style={{ margin: 0, fontSize: 14 }}>{t('calibration.step1Title')}</h3>
          <Field label={t('calibration.testSize')}>
            <Choices
              value={state.sizeIdx}
              options={TEST_SIZES[units].map((s, i) => [i, t(s.labelKey)] as const)}
              onChange={(sizeIdx) => set({ sizeIdx })}
            />
          </Field>
          <Field label={t('calibration.variant')} note={<Note>{t(`calibration.variantHint_${state.variant}`)}</Note>}>
            <Choices<PatternVariant>
              value={state.variant}
              options={[
                ['realistic', t('calibration.variant_realistic')],
                ['sparse', t('calibration.variant_sparse')],
              ]}
              onChange={(variant) => set({ variant })}
            />
          </Field>
        </>
      )}
      {state.step === 2 && (
        <>
          <h3 style={{ margin: 0, fontSize: 14 }}>{t('calibration.step2Title')}</h3>
          <p style={{ margin: 0, fontSize: 12, lineHeight: 1.5 }}>{t('calibration.step2Body', sizes)}</p>
          <div>
            <Button
              primary
              disabled={exporting}
              onClick={() => void exportPattern()}
              style={{ opacity: exporting ? 0.6 : 1 }}
            >
              {exporting ? t('calibration.exporting') : t('calibration.exportButton')}
            </Button>
          </div>
          {exportError && <Note error>{exportError}</Note>}
        </>
      )}
      {state.step === 3 && (
        <>
          <h3 style={{ margin: 0, fontSize: 14 }}>{t('calibration.step3Title')}</h3>
          <ol style={{ margin: 0, paddingLeft: 20, fontSize: 12, lineHeight: 1.6 }}>
            <li>{t('calibration.step3Item1', sizes)}</li>
            <li>{t('calibration.step3Item2')}</li>
            <li>{t('calibration.step3Item3')}</li>
            <li>{t('calibration.step3Item4')}</li>
          </ol>
          <Note>{t('calibration.step3LaterHint')}</Note>
        </>
      )}
      {state.step === 4 && (
        <>
          <h3 style={{ margin: 0, fontSize: 14 }}>{t('calibration.step4Title')}</h3>
          <p style={{ margin: 0, fontSize: 12 }}>{t('calibration.step4Body', sizes)}</p>
          <div style={{ display: 'grid', gridTemplateColumns: '1fr 1fr', gap: 10 }}>
            <MeasuredField
              label={t('calibration.measuredLength', { unit, soll: sizes.l })}
              testId="calibration-measured-length"
              value={state.measuredLength}
              placeholder={String(sizes.l)}
              invalid={state.measuredLength !== '' && !lengthValid}
              rangeText={rangeText(test.lengthMm)}
              onChange={(measuredLength) => set({ measuredLength })}
            />
            <MeasuredField
              label={t('calibration.measuredWidth', { unit, soll: sizes.w })}
              testId="calibration-measured-width"
              value={state.measuredWidth}
              placeholder={String(sizes.w)}
              invalid={state.measuredWidth !== '' && !widthValid}
              rangeText={rangeText(test.widthMm)}
              onChange={(measuredWidth) => set({ measuredWidth })}
            />
          </div>
          <div data-testid="calibration-computed-factors" style={{ fontSize: 12 }}>
            {`${t('calibration.computedFactors')}: ${factorText(factorLength, factorWidth)}`}
          </div>
          <Note>{t('calibration.anisotropicHint')}</Note>
          <Field label={t('calibration.profileName')}>
            <input
              className="tvq-focus"
              data-testid="calibration-profile-name"
              value={state.name}
              placeholder={t('calibration.profileNamePlaceholder')}
              onChange={(event) => set({ name: event.target.value })}
              style={inputStyle}
            />
          </Field>
          <RollWidthField value={state.rollWidth} units={units} onChange={(rollWidth) => set({ rollWidth })} />
          <Field label={t('calibration.notes')}>
            <textarea
              className="tvq-focus"
              value={state.notes}
              placeholder={t('calibration.notesPlaceholder')}
              onChange={(event) => set({ notes: event.target.value })}
              rows={2}
              style={{ ...inputStyle, resize: 'vertical' }}
            />
          </Field>
          {saveError && <Note error>{saveError}</Note>}
        </>
      )}
      <div style={{ display: 'flex', gap: 8, alignItems: 'center' }}>
        {state.step === 1 ? (
          <Button onClick={cancel}>{t('calibration.cancel')}</Button>
        ) : (
          <Button onClick={() => set({ step: (state.step - 1) as CalibrationWizardState['step'] })}>
            {t('calibration.back')}
          </Button>
        )}
        <div style={{ flex: 1 }} />
        {state.step >= 2 && (
          <Button
            onClick={() => {
              storeWizardState(state);
              onLeave();
            }}
          >
            {t('calibration.continueLater')}
          </Button>
        )}
        {state.step < 4 ? (
          <Button primary onClick={() => set({ step: (state.step + 1) as CalibrationWizardState['step'] })}>
            {t('calibration.next')}
          </Button>
        ) : (
          <Button primary disabled={!lengthValid || !widthValid} onClick={() => void saveProfile()}>
            {t('calibration.saveProfile')}
          </Button>
        )}
      </div>
    </div>
  );
}
