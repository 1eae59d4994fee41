// One stored profile: its name, measured sizes or factors, default orientation, roll width and
// notes.

import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { CalibrationProfile, PrintOrientation } from '../../core/types';
import { saveCalibrationProfile } from '../../actions/calibrationProfiles';
import { errorText } from '../../format/errorText';
import { usePreferencesStore } from '../../stores/preferencesStore';
import { Button, Choices, Field, inputStyle, MeasuredField, Note, RollWidthField, useFactorText } from './fields';
import {
  calibrationFactor,
  measuredFromFactor,
  measuredIsValid,
  measuredRange,
  parseRollWidth,
  rollWidthInRange,
  rollWidthText,
  toDisplay,
  unitLabel,
} from './rules';

type Axis = 'length' | 'width';

export function CalibrationEdit({ profile, onDone }: { profile: CalibrationProfile; onDone: () => void }) {
  const { t } = useTranslation();
  const units = usePreferencesStore((s) => s.units);
  const factorText = useFactorText();
  const unit = unitLabel(units);

  const nominal: Record<Axis, number> = { length: profile.testLengthMm, width: profile.testWidthMm };
  const stored: Record<Axis, number> = { length: profile.factorLength, width: profile.factorWidth };
  const [initial] = useState<Record<Axis, string>>(() => ({
    length: measuredFromFactor(nominal.length, stored.length, units),
    width: measuredFromFactor(nominal.width, stored.width, units),
  }));
  const [measured, setMeasured] = useState(initial);
  const [typedFactor, setTypedFactor] = useState<Record<Axis, string | null>>({ length: null, width: null });
  const [name, setName] = useState(profile.name);
  const [notes, setNotes] = useState(profile.notes);
  const [orientation, setOrientation] = useState<PrintOrientation | null>(profile.defaultOrientation);
  const [initialRollWidth] = useState(() => rollWidthText(profile.rollWidthMm, units));
  const [rollWidth, setRollWidth] = useState(initialRollWidth);
  const [saveError, setSaveError] = useState<string | null>(null);

  // An untouched measured field keeps the stored factor exactly: its text is rounded to two
  // decimals and would otherwise move the factor on every save. A profile without a recorded
  // test size has nothing to measure against and keeps its factors too.
  const factor = (axis: Axis) =>
    measured[axis] === initial[axis] || !(nominal[axis] > 0)
      ? stored[axis]
      : calibrationFactor(nominal[axis], measured[axis], units);
  const valid = (axis: Axis) =>
    measured[axis] === initial[axis] || !(nominal[axis] > 0) || measuredIsValid(nominal[axis], measured[axis], units);

  function typeMeasured(axis: Axis, value: string) {
    setMeasured({ ...measured, [axis]: value });
    setTypedFactor({ ...typedFactor, [axis]: null });
  }

  function typeFactor(axis: Axis, value: string) {
    setTypedFactor({ ...typedFactor, [axis]: value });
    const f = Number.parseFloat(value);
    if (Number.isFinite(f) && f > 0 && nominal[axis] > 0) {
      setMeasured({ ...measured, [axis]: measuredFromFactor(nominal[axis], f, units) });
    }
  }

  async function save() {
    if (!valid('length') || !valid('width')) return;
    // An untouched roll width keeps the stored millimetres: in inches its text has one decimal,
    // and read back it would move the width by a millimetre on a save that only renames.
    const storedRoll = profile.rollWidthMm;
    const untouched = rollWidth === initialRollWidth && storedRoll != null && rollWidthInRange(storedRoll);
    const roll = untouched ? storedRoll : parseRollWidth(rollWidth, units).mm;
    const { rollWidthMm: _dropped, ...rest } = profile;
    const changed: CalibrationProfile = {
      ...rest,
      name: name.trim() || profile.name,
      factorLength: factor('length'),
      factorWidth: factor('width'),
      notes: notes.trim(),
      defaultOrientation: orientation,
      ...(roll === undefined ? {} : { rollWidthMm: roll }),
    };
    try {
      await saveCalibrationProfile(changed);
    } catch (error) {
      setSaveError(errorText(error));
      return;
    }
    onDone();
  }

  const sizes = { l: toDisplay(nominal.length, units), w: toDisplay(nominal.width, units), unit };
  const measuredField = (axis: Axis) => (
    <MeasuredField
      label={t(axis === 'length' ? 'calibration.measuredLength' : 'calibration.measuredWidth', {
        unit,
        soll: axis === 'length' ? sizes.l : sizes.w,
      })}
      testId={`calibration-edit-measured-${axis}`}
      value={measured[axis]}
      placeholder={String(axis === 'length' ? sizes.l : sizes.w)}
      invalid={!valid(axis)}
      rangeText={t('calibration.measuredOutOfRange', { ...measuredRange(nominal[axis], units), unit })}
      onChange={(value) => typeMeasured(axis, value)}
    />
  );
  const factorField = (axis: Axis) => (
    <Field label={t(axis === 'length' ? 'calibration.factorLength' : 'calibration.factorWidth')}>
      <input
        type="number"
        className="tvq-focus"
        data-testid={`calibration-edit-factor-${axis}`}
        step={0.0001}
        value={typedFactor[axis] ?? factor(axis).toFixed(4)}
        onChange={(event) => typeFactor(axis, event.target.value)}
        onBlur={() => setTypedFactor({ ...typedFactor, [axis]: null })}
        style={inputStyle}
      />
    </Field>
  );

  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: 12 }}>
      <h3 style={{ margin: 0, fontSize: 14 }}>{t('calibration.editTitle')}</h3>
      <Field label={t('calibration.profileName')}>
        <input
          className="tvq-focus"
          data-testid="calibration-edit-name"
          value={name}
          onChange={(event) => setName(event.target.value)}
          style={inputStyle}
        />
      </Field>
      <div style={{ fontSize: 12 }}>{t('calibration.editTargetSize', sizes)}</div>
      <div style={{ display: 'grid', gridTemplateColumns: '1fr 1fr', gap: 10 }}>
        {measuredField('length')}
        {measuredField('width')}
        {factorField('length')}
        {factorField('width')}
      </div>
      <div data-testid="calibration-edit-factors" style={{ fontSize: 12 }}>
        {factorText(factor('length'), factor('width'))}
      </div>
      <Field
        label={t('calibration.defaultOrientationLabel')}
        note={<Note>{t('calibration.defaultOrientationHint')}</Note>}
      >
        <Choices<PrintOrientation | null>
          value={orientation}
          options={[
            [null, t('calibration.defaultOrientationAsk')],
            ['lengthwise', t('calibration.defaultOrientationLengthwise')],
            ['crosswise', t('calibration.defaultOrientationCrosswise')],
          ]}
          onChange={setOrientation}
        />
      </Field>
      <RollWidthField value={rollWidth} units={units} onChange={setRollWidth} />
      <Field label={t('calibration.notes')}>
        <textarea
          className="tvq-focus"
          value={notes}
          onChange={(event) => setNotes(event.target.value)}
          rows={2}
          style={{ ...inputStyle, resize: 'vertical' }}
        />
      </Field>
      {saveError && <Note error>{saveError}</Note>}
      <div style={{ display: 'flex', gap: 8, justifyContent: 'flex-end' }}>
        <Button onClick={onDone}>{t('calibration.cancel')}</Button>
        <Button primary disabled={!valid('length') || !valid('width')} onClick={() => void save()}>
          {t('calibration.save')}
        </Button>
      </div>
    </div>
  );
}
