// How the picture continues over the frame's sides: five methods, the colour of a solid border,
// and the feather of the mirror's seam.

import { useTranslation } from 'react-i18next';
import { setFeather, setWrapMethod } from '../../actions/jobSettings';
import type { WrapMethod, WrapMethodType } from '../../core/types';
import { useCollageStore } from '../../stores/collageStore';
import { useJobStore } from '../../stores/jobStore';
import { Caption, Slider, Stack } from '../controls';

const METHODS: readonly [WrapMethodType, string][] = [
  ['mirror', 'wrap.mirror'],
  ['solidColor', 'wrap.solidColor'],
  ['stretch', 'wrap.stretch'],
  ['averageColor', 'wrap.average'],
  ['imageWrap', 'common.imageWrap'],
];

export const SWATCHES = ['#ffffff', '#000000', '#f5f5f5', '#1a1a1a'] as const;

export function WrapSection({ collage }: { collage: boolean }) {
  const { t } = useTranslation();
  const method = useJobStore((s) => s.settings.config.wrapMethod);
  const feather = useJobStore((s) => s.settings.feather);
  const collageBackground = useCollageStore((s) => s.backgroundColor);
  // The colour a solid border starts with: its own, the collage background, or white.
  const color = method.type === 'solidColor' ? method.color : collage ? collageBackground : '#ffffff';

  const choose = (type: WrapMethodType) => {
    const next: WrapMethod = type === 'solidColor' ? { type, color } : { type };
    setWrapMethod(next);
  };

  return (
    <Stack>
      <div>
        <Caption>{t('wrap.method')}</Caption>
        <div style={{ display: 'grid', gridTemplateColumns: '1fr 1fr', gap: 4 }}>
          {METHODS.map(([type, key]) => (
            <button
              key={type}
              type="button"
              className="tvq-focus tvq-hover tvq-choice"
              aria-pressed={method.type === type}
              onClick={() => method.type !== type && choose(type)}
            >
              {t(key)}
            </button>
          ))}
        </div>
      </div>
      {method.type === 'solidColor' && (
        <div>
          <Caption>{t('wrap.color')}</Caption>
          <div style={{ display: 'flex', alignItems: 'center', gap: 6 }}>
            <input
              type="color"
              aria-label={t('wrap.color')}
              className="tvq-focus"
              value={method.color}
              onChange={(event) => setWrapMethod({ type: 'solidColor', color: event.currentTarget.value })}
              style={{ width: 32, height: 24, padding: 0, border: 'none', background: 'none' }}
            />
            {SWATCHES.map((swatch) => (
              <button
                key={swatch}
                type="button"
                aria-label={swatch}
                aria-pressed={method.color.toLowerCase() === swatch}
                className="tvq-focus"
                onClick={() => setWrapMethod({ type: 'solidColor', color: swatch })}
                style={{
                  width: 20,
                  height: 20,
                  borderRadius: 4,
                  background: swatch,
                  border: `2px solid ${method.color.toLowerCase() === swatch ? 'var(--tvq-accent)' : 'var(--tvq-border)'}`,
                }}
              />
            ))}
          </div>
        </div>
      )}
      {method.type === 'imageWrap' && (
        <div style={{ fontSize: 11, color: 'var(--tvq-text-muted)' }}>{t('wrap.imageWrapDesc')}</div>
      )}
      {method.type === 'mirror' && (
        <Slider
          label={t('wrap.feather')}
          value={feather}
          min={0}
          max={10}
          suffix=" px"
          gesture="setFeather"
          onChange={setFeather}
        />
      )}
    </Stack>
  );
}
