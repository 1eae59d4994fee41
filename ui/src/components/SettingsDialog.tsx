// Appearance, unit, font size, the active calibration profile and the language.

import { useEffect, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { formatFactorPercent } from '../format/factorPercent';
import { currentLanguage } from '../i18n/setup';
import { loadCalibrationProfiles } from '../actions/calibrationProfiles';
import { useCatalogueStore } from '../stores/catalogueStore';
import { usePreferencesStore } from '../stores/preferencesStore';
import { CalibrationDialog } from './calibration/CalibrationDialog';
import { Segmented } from './controls';
import { DialogTitle, ModalDialog } from './ModalDialog';

function Group({ caption, children }: { caption: string; children: ReactNode }) {
  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: 6 }}>
      <div
        style={{ fontSize: 11, textTransform: 'uppercase', letterSpacing: '0.06em', color: 'var(--tvq-text-muted)' }}
      >
        {caption}
      </div>
      {children}
    </div>
  );
}

export function SettingsDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  const { t, i18n } = useTranslation();
  const s = usePreferencesStore();
  const calibrationProfiles = useCatalogueStore((c) => c.calibrationProfiles);
  const [managing, setManaging] = useState(false);

  useEffect(() => {
    if (open) void loadCalibrationProfiles();
  }, [open]);

  if (!open) return null;
  // While the calibration manager is open, Escape and the backdrop belong to it.
  const close = managing ? () => {} : onClose;
  const active = calibrationProfiles.find((p) => p.id === s.activeCalibrationProfileId);

  return (
    <>
      <ModalDialog
        label={t('settings.title')}
        onClose={close}
        style={{ width: 380, padding: '1.25rem 1.5rem 1.5rem', gap: 16 }}
      >
        <DialogTitle title={t('settings.title')} closeLabel={t('settings.close')} onClose={onClose} />
        <Group caption={t('settings.appearance')}>
          <Segmented
            value={s.theme}
            options={[
              ['dark', t('settings.dark')],
              ['light', t('settings.light')],
              ['system', t('settings.system')],
            ]}
            onChange={s.setTheme}
          />
        </Group>
        <Group caption={t('settings.unit')}>
          <Segmented
            value={s.units}
            options={[
              ['metric', 'mm'],
              ['imperial', 'inch'],
            ]}
            onChange={s.setUnits}
          />
        </Group>
        <Group caption={t('settings.fontSize')}>
          <Segmented
            value={s.fontSize}
            options={[
              ['small', t('settings.small')],
              ['medium', t('settings.medium')],
              ['large', t('settings.large')],
            ]}
            onChange={s.setFontSize}
          />
        </Group>
        <Group caption={t('calibration.title')}>
          <select
            className="tvq-focus tvq-input"
            value={s.activeCalibrationProfileId ?? ''}
            onChange={(event) => s.setActiveCalibrationProfileId(event.target.value || null)}
            style={{ padding: '5px 22px 5px 8px' }}
          >
            <option value="">{t('calibration.noCompensation')}</option>
            {calibrationProfiles.map((p) => (
              <option key={p.id} value={p.id}>
                {p.name}
              </option>
            ))}
          </select>
          <button
            type="button"
            className="tvq-focus tvq-hover"
            onClick={() => setManaging(true)}
            style={{
              alignSelf: 'flex-start',
              padding: '5px 10px',
              borderRadius: 6,
              fontSize: 12,
              border: '1px solid var(--tvq-border)',
              background: 'var(--tvq-bg-surface)',
            }}
          >
            {t('calibration.manage')}
          </button>
          {active && (
            <div style={{ fontSize: 11, color: 'var(--tvq-text-muted)' }}>
              {t('calibration.activeHint', {
                length: formatFactorPercent(active.factorLength),
                width: formatFactorPercent(active.factorWidth),
              })}
            </div>
          )}
        </Group>
        <Group caption={t('settings.language')}>
          <Segmented
            value={currentLanguage(i18n)}
            options={[
              ['de', 'Deutsch'],
              ['en', 'English'],
            ]}
            onChange={(lang) => void i18n.changeLanguage(lang)}
          />
        </Group>
      </ModalDialog>
      {managing && <CalibrationDialog onClose={() => setManaging(false)} />}
    </>
  );
}
