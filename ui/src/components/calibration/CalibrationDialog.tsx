// The material calibration manager: the profiles with the active choice, the wizard that makes
// a new profile, and the edit view of one profile.

import { type ReactNode, useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { CalibrationProfile } from '../../core/types';
import { deleteCalibrationProfile, loadCalibrationProfiles } from '../../actions/calibrationProfiles';
import { useCatalogueStore } from '../../stores/catalogueStore';
import { usePreferencesStore } from '../../stores/preferencesStore';
import { ConfirmDialog } from '../ConfirmDialog';
import { DialogTitle, ModalDialog } from '../ModalDialog';
import { CalibrationEdit } from './CalibrationEdit';
import { CalibrationWizard } from './CalibrationWizard';
import { Button, useFactorText } from './fields';
import { type CalibrationWizardState, clearWizardState, DEFAULT_WIZARD_STATE, loadWizardState } from './wizardState';

type View = { kind: 'list' } | { kind: 'wizard'; resumed: boolean } | { kind: 'edit'; profile: CalibrationProfile };

/** A question asked before discarding or deleting, with what its confirmation does. */
interface Question {
  message: string;
  confirmLabel: string;
  then: () => void;
}

function ProfileRow({
  name,
  hint,
  active,
  onChoose,
  children,
}: {
  name: string;
  hint: string;
  active: boolean;
  onChoose: () => void;
  children?: ReactNode;
}) {
  return (
    <div
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: 6,
        padding: 4,
        borderRadius: 8,
        border: `1px solid ${active ? 'var(--tvq-accent)' : 'var(--tvq-border-subtle)'}`,
        background: active ? 'var(--tvq-accent-subtle)' : 'transparent',
      }}
    >
      <button
        type="button"
        className="tvq-focus tvq-hover"
        aria-pressed={active}
        onClick={onChoose}
        style={{ flex: 1, textAlign: 'left', padding: '4px 6px', borderRadius: 6 }}
      >
        <div style={{ fontSize: 13, fontWeight: 600 }}>{active ? `${name} ✓` : name}</div>
        <div style={{ fontSize: 11, color: 'var(--tvq-text-muted)' }}>{hint}</div>
      </button>
      {children}
    </div>
  );
}

export function CalibrationDialog({ onClose }: { onClose: () => void }) {
  const { t } = useTranslation();
  const profiles = useCatalogueStore((s) => s.calibrationProfiles);
  const activeId = usePreferencesStore((s) => s.activeCalibrationProfileId);
  const setActive = usePreferencesStore((s) => s.setActiveCalibrationProfileId);
  const factorText = useFactorText();
  const [view, setView] = useState<View>({ kind: 'list' });
  const [wizard, setWizard] = useState<CalibrationWizardState>(DEFAULT_WIZARD_STATE);
  const [stored, setStored] = useState(loadWizardState);
  const [question, setQuestion] = useState<Question | null>(null);

  useEffect(() => {
    // A failed reload is reported and keeps the list that was there.
    void loadCalibrationProfiles();
  }, []);

  const toList = () => {
    setStored(loadWizardState());
    setView({ kind: 'list' });
  };

  function startWizard() {
    const resume = loadWizardState();
    setWizard(resume ?? DEFAULT_WIZARD_STATE);
    setView({ kind: 'wizard', resumed: resume !== null });
  }

  const confirmDiscard = (then: () => void) =>
    setQuestion({ message: t('calibration.confirmDiscardProgress'), confirmLabel: t('calibration.discard'), then });

  function discard() {
    confirmDiscard(() => {
      clearWizardState();
      setStored(null);
      setWizard(DEFAULT_WIZARD_STATE);
    });
  }

  function remove(profile: CalibrationProfile) {
    setQuestion({
      message: t('calibration.confirmDelete', { name: profile.name }),
      confirmLabel: t('calibration.delete'),
      then: () => {
        deleteCalibrationProfile(profile.id).catch((error) =>
          console.error('Failed to delete calibration profile:', error),
        );
      },
    });
  }

  return (
    <ModalDialog
      label={t('calibration.title')}
      // While a question is open, Escape and the backdrop answer it and leave the manager open.
      onClose={question ? () => {} : onClose}
      closeOn={view.kind === 'list' && !question ? 'press' : 'none'}
      backdropTestId="calibration-backdrop"
      style={{ width: 520, maxHeight: '90vh', overflowY: 'auto', padding: '1.25rem 1.5rem', gap: 14 }}
    >
      <DialogTitle title={t('calibration.title')} closeLabel={t('calibration.close')} onClose={onClose} />
      {view.kind === 'wizard' && (
        <CalibrationWizard
          state={wizard}
          onChange={setWizard}
          resumed={view.resumed}
          confirmDiscard={confirmDiscard}
          onLeave={toList}
          onSaved={() => {
            setWizard(DEFAULT_WIZARD_STATE);
            toList();
          }}
        />
      )}
      {view.kind === 'edit' && <CalibrationEdit profile={view.profile} onDone={toList} />}
      {view.kind === 'list' && (
        <>
          <p style={{ margin: 0, fontSize: 12, color: 'var(--tvq-text-secondary)', lineHeight: 1.5 }}>
            {t('calibration.intro')}
          </p>
          {stored && (
            <div
              data-testid="calibration-resume-banner"
              style={{
                display: 'flex',
                alignItems: 'center',
                gap: 8,
                padding: '8px 10px',
                borderRadius: 8,
                background: 'var(--tvq-accent-subtle)',
                fontSize: 12,
              }}
            >
              <span style={{ flex: 1 }}>{t('calibration.resumeBanner', { step: stored.step })}</span>
              <Button primary onClick={startWizard}>
                {t('calibration.resume')}
              </Button>
              <Button onClick={discard}>{t('calibration.discard')}</Button>
            </div>
          )}
          <div style={{ display: 'flex', flexDirection: 'column', gap: 6 }}>
            <ProfileRow
              name={t('calibration.noCompensation')}
              hint={t('calibration.noCompensationHint')}
              active={!profiles.some((p) => p.id === activeId)}
              onChoose={() => setActive(null)}
            />
            {profiles.map((p) => (
              <ProfileRow
                key={p.id}
                name={p.name}
                hint={factorText(p.factorLength, p.factorWidth) + (p.notes ? ` · ${p.notes}` : '')}
                active={p.id === activeId}
                onChoose={() => setActive(p.id)}
              >
                <Button onClick={() => setView({ kind: 'edit', profile: p })}>{t('calibration.edit')}</Button>
                <Button onClick={() => remove(p)}>{t('calibration.delete')}</Button>
              </ProfileRow>
            ))}
          </div>
          <div style={{ display: 'flex', gap: 8, justifyContent: 'space-between' }}>
            <Button primary onClick={startWizard}>{`+ ${t('calibration.newProfile')}`}</Button>
            <Button onClick={onClose}>{t('calibration.close')}</Button>
          </div>
        </>
      )}
      <ConfirmDialog
        open={question !== null}
        title={question?.confirmLabel ?? ''}
        message={question?.message ?? ''}
        confirmLabel={question?.confirmLabel}
        danger
        onConfirm={() => {
          question?.then();
          setQuestion(null);
        }}
        onCancel={() => setQuestion(null)}
      />
    </ModalDialog>
  );
}
