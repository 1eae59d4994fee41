// The collage's sidebar section: adding a frame, the background colour and image, grid, snapping
// and inner padding, and the border, shadow, rotation and opacity of the active frame.

import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import {
  addCollageFrame,
  setCollageBackgroundColor,
  setCollageBackgroundImage,
  setCollageEditingBackground,
  setCollagePadding,
  updateCollageItem,
} from '../../actions/collage';
import { normalizeDegrees } from '../../collage/frameGeometry';
import type { CollageBorder, CollageShadow } from '../../core/types';
import { useCollageStore } from '../../stores/collageStore';
import { useFilmstripStore } from '../../stores/filmstripStore';

const DEFAULT_BORDER: CollageBorder = { widthMm: 2, color: '#ffffff' };
const DEFAULT_SHADOW: CollageShadow = { color: '#000000', blur: 4, offsetX: 2, offsetY: 2 };

function Row({ label, children }: { label: string; children: ReactNode }) {
  return (
    <label
      style={{
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'space-between',
        gap: 8,
        fontSize: 12,
        minHeight: 26,
      }}
    >
      <span style={{ color: 'var(--tvq-text-secondary)' }}>{label}</span>
      {children}
    </label>
  );
}

function NumberBox({
  value,
  onChange,
  min,
  step = 1,
  label,
}: {
  value: number;
  onChange(v: number): void;
  min?: number;
  step?: number;
  label: string;
}) {
  return (
    <input
      type="number"
      aria-label={label}
      className="tvq-focus"
      value={Number.isFinite(value) ? Math.round(value * 100) / 100 : ''}
      min={min}
      step={step}
      onChange={(e) => {
        const v = parseFloat(e.target.value);
        if (Number.isFinite(v)) onChange(v);
      }}
      style={{
        width: 72,
        padding: '3px 6px',
        borderRadius: 5,
        border: '1px solid var(--tvq-border)',
        background: 'var(--tvq-bg-input)',
        color: 'var(--tvq-text-primary)',
        fontSize: 12,
      }}
    />
  );
}

function Check({ label, checked, onChange }: { label: string; checked: boolean; onChange(v: boolean): void }) {
  return (
    <label style={{ display: 'flex', alignItems: 'center', gap: 8, fontSize: 12, minHeight: 24 }}>
      <input type="checkbox" className="tvq-focus" checked={checked} onChange={(e) => onChange(e.target.checked)} />
      <span>{label}</span>
    </label>
  );
}

const heading = { fontSize: 11, fontWeight: 600, color: 'var(--tvq-text-muted)', margin: '10px 0 4px' } as const;

function FrameSettings() {
  const { t } = useTranslation();
  const item = useCollageStore((s) => s.items.find((i) => i.id === s.activeItemId));
  if (!item) return null;
  const set = (patch: Parameters<typeof updateCollageItem>[1]) => updateCollageItem(item.id, patch);
  return (
    <div data-testid="collage-frame-settings">
      <div style={heading}>{t('collage.frameSettings')}</div>
      <Check
        label={t('collage.border')}
        checked={item.border !== null}
        onChange={(on) => set({ border: on ? DEFAULT_BORDER : null })}
      />
      {item.border && (
        <>
          <Row label={t('collage.borderWidth')}>
            <NumberBox
              label={t('collage.borderWidth')}
              value={item.border.widthMm}
              min={0}
              step={0.5}
              onChange={(widthMm) => set({ border: { ...item.border!, widthMm: Math.max(0, widthMm) } })}
            />
          </Row>
          <Row label={t('collage.borderColor')}>
            <input
              type="color"
              aria-label={t('collage.borderColor')}
              value={item.border.color}
              onChange={(e) => set({ border: { ...item.border!, color: e.target.value } })}
            />
          </Row>
        </>
      )}
      <Check
        label={t('collage.shadow')}
        checked={item.shadow !== null}
        onChange={(on) => set({ shadow: on ? DEFAULT_SHADOW : null })}
      />
      {item.shadow && (
        <>
          {(['blur', 'offsetX', 'offsetY'] as const).map((key) => (
            <Row key={key} label={t(`collage.${key}`)}>
              <NumberBox
                label={t(`collage.${key}`)}
                value={item.shadow![key]}
                step={0.5}
                min={key === 'blur' ? 0 : undefined}
                onChange={(v) => set({ shadow: { ...item.shadow!, [key]: key === 'blur' ? Math.max(0, v) : v } })}
              />
            </Row>
          ))}
          <Row label={t('wrap.color')}>
            <input
              type="color"
              aria-label={t('collage.shadow')}
              value={item.shadow.color}
              onChange={(e) => set({ shadow: { ...item.shadow!, color: e.target.value } })}
            />
          </Row>
        </>
      )}
      <Row label={t('collage.rotation')}>
        <NumberBox
          label={t('collage.rotation')}
          value={item.rotation}
          step={1}
          onChange={(v) => set({ rotation: normalizeDegrees(Math.round(v * 10) / 10) })}
        />
      </Row>
      <Row label={t('collage.opacity')}>
        <input
          type="range"
          aria-label={t('collage.opacity')}
          min={0}
          max={1}
          step={0.05}
          value={item.opacity}
          onChange={(e) => set({ opacity: parseFloat(e.target.value) })}
        />
      </Row>
    </div>
  );
}

export function CollageSection() {
  const { t } = useTranslation();
  const c = useCollageStore();
  const background = useFilmstripStore((s) => s.images.find((i) => i.id === c.backgroundImageId));
  return (
    <div data-testid="collage-section">
      <button type="button" className="tvq-button" onClick={addCollageFrame} style={{ width: '100%' }}>
        + {t('collage.addFrame')}
      </button>

      <div style={heading}>{t('collage.background')}</div>
      <Row label={t('collage.backgroundColor')}>
        <input
          type="color"
          aria-label={t('collage.backgroundColor')}
          value={c.backgroundColor}
          onChange={(e) => setCollageBackgroundColor(e.target.value)}
        />
      </Row>
      <Row label={t('collage.backgroundImage')}>
        <span style={{ fontSize: 11, color: 'var(--tvq-text-muted)', overflow: 'hidden', textOverflow: 'ellipsis' }}>
          {background?.fileName ?? t('collage.noBackground')}
        </span>
      </Row>
      {background && (
        <div style={{ display: 'flex', gap: 6 }}>
          <button type="button" className="tvq-button" onClick={() => setCollageEditingBackground(true)}>
            {t('collage.adjustBackground')}
          </button>
          <button type="button" className="tvq-button" onClick={() => setCollageBackgroundImage(null)}>
            {t('collage.removeBackground')}
          </button>
        </div>
      )}

      <div style={heading}>{t('multipanel.grid')}</div>
      <Check label={t('menu.showGrid')} checked={c.gridEnabled} onChange={c.setGridEnabled} />
      <Row label={t('menu.gridSize')}>
        <NumberBox label={t('menu.gridSize')} value={c.gridSizeMm} min={1} onChange={c.setGridSize} />
      </Row>
      <Check label={t('menu.snapToGrid')} checked={c.snapToGrid} onChange={c.setSnapToGrid} />
      <Check label={t('menu.snapToEdges')} checked={c.snapToEdges} onChange={c.setSnapToEdges} />
      <Row label={t('collage.padding')}>
        <NumberBox label={t('collage.padding')} value={c.canvasPaddingMm} min={0} onChange={setCollagePadding} />
      </Row>

      <FrameSettings />
    </div>
  );
}
