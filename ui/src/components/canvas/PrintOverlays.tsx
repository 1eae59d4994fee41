// What the print view lays over the print preview besides the loupe: the box of the visible front
// face, everything outside it darkened, and the notice while a newer preview renders.

import { useTranslation } from 'react-i18next';
import type { Bounds } from '../../geometry/imageBounds';
import { visibleAreaBox } from '../../geometry/printView';
import { useJobStore } from '../../stores/jobStore';
import { useViewStore } from '../../stores/viewStore';

/** A small notice centred at the top or bottom of the view. */
export const NOTICE_PILL = {
  position: 'absolute',
  left: '50%',
  transform: 'translateX(-50%)',
  padding: '4px 12px',
  borderRadius: 999,
  fontSize: 11,
  whiteSpace: 'nowrap',
  background: 'var(--tvq-bg-raised)',
  border: '1px solid var(--tvq-border-subtle)',
  pointerEvents: 'none',
  zIndex: 2,
} as const;

export function VisibleAreaHighlight({ bounds }: { bounds: Bounds }) {
  const config = useJobStore((s) => s.settings.config);
  const multiPanel = useJobStore((s) => s.settings.multiPanel);
  const panelIndex = useViewStore((s) => s.previewPanelIndex);
  const face = multiPanel.enabled ? multiPanel.config.panels[panelIndex] : config;
  const box = face && visibleAreaBox(bounds, face, config.frameDepthMm, config.backMarginMm);
  if (!box) return null;
  return (
    <div
      data-testid="visible-area"
      style={{
        position: 'absolute',
        left: box.x,
        top: box.y,
        width: box.w,
        height: box.h,
        pointerEvents: 'none',
        boxShadow: '0 0 0 9999px rgba(0, 0, 0, 0.4)',
      }}
    />
  );
}

export function UpdateNotice() {
  const { t } = useTranslation();
  return (
    <div
      data-testid="update-notice"
      style={{
        ...NOTICE_PILL,
        top: 12,
        display: 'flex',
        alignItems: 'center',
        gap: 8,
        backdropFilter: 'blur(8px)',
        WebkitBackdropFilter: 'blur(8px)',
      }}
    >
      <span className="tvq-spinner" style={{ width: 12, height: 12 }} />
      {t('canvas.updating')}
    </div>
  );
}
