// The logo on the white margin (printed upside down, legible once stretched): the stored logos,
// adding one from a file, and the chosen logo's position, size and opacity. The sliders store
// the logo when they are let go, not on every step (each store rewrites the logo file).

import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { addLogoFromFile, chooseLogo, deleteLogo, loadLogos, updateLogo } from '../../actions/logos';
import type { LogoProfile } from '../../core/types';
import { useCatalogueStore } from '../../stores/catalogueStore';
import { useJobStore } from '../../stores/jobStore';
import { Caption, Segmented, Stack } from '../controls';

/** A slider that shows its value while dragged and reports it once, on release. */
function ReleaseSlider({
  label,
  value,
  hint,
  onRelease,
}: {
  label: string;
  value: number;
  hint?: string;
  onRelease: (value: number) => void;
}) {
  const [draft, setDraft] = useState<number | null>(null);
  const shown = draft ?? value;
  const release = () => {
    if (draft !== null && draft !== value) onRelease(draft);
    setDraft(null);
  };
  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: 3 }}>
      <div style={{ display: 'flex', justifyContent: 'space-between', fontSize: 11, color: 'var(--tvq-text-muted)' }}>
        <span>{label}</span>
        <span className="tvq-mono">{`${shown}%`}</span>
      </div>
      <input
        type="range"
        aria-label={label}
        className="tvq-focus"
        min={10}
        max={100}
        step={1}
        value={shown}
        onChange={(event) => setDraft(Math.round(Number(event.currentTarget.value)))}
        onPointerUp={release}
        onKeyUp={release}
        onBlur={release}
        style={{ width: '100%', accentColor: 'var(--tvq-accent)' }}
      />
      {hint && <div style={{ fontSize: 10, color: 'var(--tvq-text-muted)' }}>{hint}</div>}
    </div>
  );
}

function LogoRow({ logo, chosen }: { logo: LogoProfile; chosen: boolean }) {
  return (
    <div
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: 8,
        padding: 4,
        borderRadius: 6,
        border: `1px solid ${chosen ? 'var(--tvq-accent)' : 'var(--tvq-border-subtle)'}`,
        background: chosen ? 'var(--tvq-accent-subtle)' : 'transparent',
      }}
    >
      <button
        type="button"
        className="tvq-focus"
        aria-pressed={chosen}
        onClick={() => chooseLogo(logo)}
        style={{ flex: 1, display: 'flex', alignItems: 'center', gap: 8, textAlign: 'left', minWidth: 0 }}
      >
        <img src={logo.thumbnailDataUrl} alt="" width={28} height={28} style={{ objectFit: 'contain' }} />
        <span style={{ overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap', fontSize: 12 }}>
          {logo.name}
        </span>
      </button>
      <button
        type="button"
        className="tvq-focus tvq-hover"
        aria-label={`${logo.name} ×`}
        onClick={() => void deleteLogo(logo.id)}
        style={{ padding: '0 6px', borderRadius: 4, color: 'var(--tvq-text-muted)' }}
      >
        x
      </button>
    </div>
  );
}

export function LogoSection() {
  const { t } = useTranslation();
  const logos = useCatalogueStore((s) => s.logos);
  const chosen = useJobStore((s) => s.settings.selectedLogoProfile);
  const [uploading, setUploading] = useState(false);

  useEffect(() => {
    void loadLogos();
  }, []);

  const add = async () => {
    setUploading(true);
    try {
      await addLogoFromFile();
    } finally {
      setUploading(false);
    }
  };

  return (
    <Stack>
      <div style={{ fontSize: 11, color: 'var(--tvq-text-muted)' }}>{t('backside.description')}</div>
      {logos.map((logo) => (
        <LogoRow key={logo.id} logo={logo} chosen={chosen?.id === logo.id} />
      ))}
      <button type="button" className="tvq-focus tvq-button" disabled={uploading} onClick={() => void add()}>
        {uploading ? t('common.loading') : `+ ${t('backside.addLogo')}`}
      </button>
      {chosen ? (
        <Stack gap={8}>
          <div style={{ fontSize: 12, fontWeight: 600 }}>{chosen.name}</div>
          <div>
            <Caption>{t('backside.logoPosition')}</Caption>
            <Segmented
              label={t('backside.logoPosition')}
              value={
                chosen.position === 'topCenter'
                  ? 'topCenter'
                  : chosen.position === 'bottomCenter'
                    ? 'bottomCenter'
                    : null
              }
              options={[
                ['bottomCenter', t('backside.bottomCenter')],
                ['topCenter', t('backside.topCenter')],
              ]}
              onChange={(position) => void updateLogo({ ...chosen, position })}
            />
          </div>
          <ReleaseSlider
            label={t('backside.scale')}
            value={chosen.sizePercent}
            hint={t('backside.sizeHint')}
            onRelease={(sizePercent) => void updateLogo({ ...chosen, sizePercent })}
          />
          <ReleaseSlider
            label={t('collage.opacity')}
            value={chosen.opacity}
            onRelease={(opacity) => void updateLogo({ ...chosen, opacity })}
          />
        </Stack>
      ) : (
        logos.length === 0 && <div style={{ fontSize: 11, color: 'var(--tvq-text-muted)' }}>{t('backside.noLogo')}</div>
      )}
    </Stack>
  );
}
