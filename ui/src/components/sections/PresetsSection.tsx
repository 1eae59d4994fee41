// Canvas presets: choosing one applies it; the settings can be saved as a new user preset, and a
// user preset can be updated with the settings (only when they differ) or deleted, each after a
// confirmation.

import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { applyPreset, deletePreset, savePresetAs, updatePreset } from '../../actions/presets';
import { presetDiffers } from '../../settings/presets';
import { useCatalogueStore } from '../../stores/catalogueStore';
import { useJobStore } from '../../stores/jobStore';
import { ConfirmDialog } from '../ConfirmDialog';
import { Caption, Stack } from '../controls';

type Pending = 'update' | 'delete' | null;

export function PresetsSection() {
  const { t } = useTranslation();
  const presets = useCatalogueStore((s) => s.presets);
  const activeId = useJobStore((s) => s.activePresetId);
  const settings = useJobStore((s) => s.settings);
  const [formOpen, setFormOpen] = useState(false);
  const [name, setName] = useState('');
  const [description, setDescription] = useState('');
  const [pending, setPending] = useState<Pending>(null);
  // One save at a time: a second Enter or click while the first is stored would store a twin.
  const [saving, setSaving] = useState(false);
  const nameField = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (formOpen) nameField.current?.focus();
  }, [formOpen]);

  const active = presets.find((p) => p.id === activeId) ?? null;
  const builtIn = presets.filter((p) => p.isBuiltIn);
  const user = presets.filter((p) => !p.isBuiltIn);
  const editable = active !== null && !active.isBuiltIn;
  const differs = active !== null && presetDiffers(active, settings);

  const submit = async () => {
    const trimmed = name.trim();
    if (!trimmed || saving) return;
    setSaving(true);
    const saved = await savePresetAs(trimmed, description.trim());
    setSaving(false);
    // A failed save keeps what was typed, to try again.
    if (!saved) return;
    setName('');
    setDescription('');
    setFormOpen(false);
  };

  const confirm = () => {
    if (active && pending === 'delete') void deletePreset(active.id);
    if (active && pending === 'update') void updatePreset(active);
    setPending(null);
  };

  return (
    <Stack>
      <div>
        <Caption>{t('presets.label')}</Caption>
        <select
          aria-label={t('presets.label')}
          className="tvq-focus tvq-input"
          value={activeId ?? ''}
          onChange={(event) => {
            const chosen = presets.find((p) => p.id === event.currentTarget.value);
            if (chosen) applyPreset(chosen);
          }}
          style={{ width: '100%' }}
        >
          <option value="">{t('presets.custom')}</option>
          <optgroup label={t('presets.builtIn')}>
            {builtIn.map((p) => (
              <option key={p.id} value={p.id}>
                {p.name}
              </option>
            ))}
          </optgroup>
          {user.length > 0 && (
            <optgroup label={t('presets.userPresets')}>
              {user.map((p) => (
                <option key={p.id} value={p.id}>
                  {p.name}
                </option>
              ))}
            </optgroup>
          )}
        </select>
        {active?.description && (
          <div style={{ fontSize: 11, color: 'var(--tvq-text-muted)', marginTop: 4 }}>{active.description}</div>
        )}
      </div>
      <div style={{ display: 'flex', flexWrap: 'wrap', gap: 6 }}>
        <button type="button" className="tvq-focus tvq-button" onClick={() => setFormOpen((open) => !open)}>
          {formOpen ? t('confirm.cancel') : t('common.save')}
        </button>
        {editable && (
          <>
            <button
              type="button"
              className="tvq-focus tvq-button"
              disabled={!differs}
              title={differs ? t('common.update') : t('confirm.noChanges')}
              onClick={() => differs && setPending('update')}
              style={{ color: differs ? 'var(--tvq-accent)' : 'var(--tvq-text-muted)' }}
            >
              {t('common.update')}
            </button>
            <button
              type="button"
              className="tvq-focus tvq-button"
              onClick={() => setPending('delete')}
              style={{ color: 'var(--tvq-red)' }}
            >
              {t('presets.delete')}
            </button>
          </>
        )}
      </div>
      {formOpen && (
        <form
          onSubmit={(event) => {
            event.preventDefault();
            void submit();
          }}
          style={{ display: 'flex', flexDirection: 'column', gap: 6 }}
        >
          <label style={{ display: 'flex', flexDirection: 'column', gap: 3, fontSize: 11 }}>
            <span style={{ color: 'var(--tvq-text-muted)' }}>{t('presets.name')}</span>
            <input
              ref={nameField}
              className="tvq-focus tvq-input"
              value={name}
              placeholder={t('presets.namePlaceholder')}
              onChange={(event) => setName(event.currentTarget.value)}
            />
          </label>
          <label style={{ display: 'flex', flexDirection: 'column', gap: 3, fontSize: 11 }}>
            <span style={{ color: 'var(--tvq-text-muted)' }}>{t('presets.description')}</span>
            <input
              className="tvq-focus tvq-input"
              value={description}
              placeholder={t('presets.descPlaceholder')}
              onChange={(event) => setDescription(event.currentTarget.value)}
            />
          </label>
          <button type="submit" className="tvq-focus tvq-button tvq-button-primary" disabled={!name.trim() || saving}>
            {t('presets.save')}
          </button>
        </form>
      )}
      {active && (
        <ConfirmDialog
          open={pending !== null}
          title={t(pending === 'delete' ? 'confirm.deletePreset' : 'confirm.updatePreset')}
          message={`"${active.name}" – ${t(pending === 'delete' ? 'confirm.deletePresetMsg' : 'confirm.updatePresetMsg')}`}
          confirmLabel={t(pending === 'delete' ? 'presets.delete' : 'common.update')}
          danger={pending === 'delete'}
          onConfirm={confirm}
          onCancel={() => setPending(null)}
        />
      )}
    </Stack>
  );
}
