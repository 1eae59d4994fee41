// The bar above the preview: the view buttons, in the print view of a multi-panel job the panel
// navigator, and at its right end the print view's two toggles.

import { useTranslation } from 'react-i18next';
import { setMagnifierEnabled, setViewMode, showPreviewPanel } from '../../actions/viewMode';
import { useImageStore } from '../../stores/imageStore';
import { useJobStore } from '../../stores/jobStore';
import { useViewStore, type ViewMode } from '../../stores/viewStore';

function Toggle({
  label,
  title,
  checked,
  testId,
  onChange,
}: {
  label: string;
  title?: string;
  checked: boolean;
  testId: string;
  onChange: (checked: boolean) => void;
}) {
  return (
    <label
      title={title}
      style={{
        display: 'inline-flex',
        alignItems: 'center',
        gap: 6,
        padding: '3px 8px',
        borderRadius: 6,
        fontSize: 11,
        cursor: 'pointer',
        background: 'var(--tvq-bg-raised)',
        border: '1px solid var(--tvq-border-subtle)',
        color: 'var(--tvq-text-secondary)',
      }}
    >
      <input
        type="checkbox"
        data-testid={testId}
        className="tvq-focus"
        checked={checked}
        onChange={(event) => onChange(event.currentTarget.checked)}
        style={{ width: 12, height: 12, accentColor: '#c49a5c' }}
      />
      {label}
    </label>
  );
}

function PanelNavigator({ index, count }: { index: number; count: number }) {
  const { t } = useTranslation();
  const arrow = (label: string, text: string, target: number, disabled: boolean) => (
    <button
      type="button"
      className="tvq-focus tvq-hover"
      aria-label={label}
      disabled={disabled}
      onClick={() => showPreviewPanel(target)}
      style={{ padding: '1px 8px', borderRadius: 5, opacity: disabled ? 0.35 : 1 }}
    >
      {text}
    </button>
  );
  return (
    <div data-testid="panel-navigator" style={{ display: 'flex', alignItems: 'center', gap: 6, fontSize: 11 }}>
      {arrow(t('canvas.previousPanel'), '◀', index - 1, index <= 0)}
      <span style={{ fontFamily: 'ui-monospace, monospace', color: 'var(--tvq-text-secondary)' }}>
        {t('canvas.panelOf', { n: index + 1, count })}
      </span>
      {arrow(t('canvas.nextPanel'), '▶', index + 1, index >= count - 1)}
    </div>
  );
}

export function ViewModeBar() {
  const { t } = useTranslation();
  const shown = useImageStore((s) => !!s.info && !!s.thumbnailUrl);
  const viewMode = useViewStore((s) => s.viewMode);
  const previewPanelIndex = useViewStore((s) => s.previewPanelIndex);
  const magnifierEnabled = useViewStore((s) => s.magnifierEnabled);
  const highlightVisible = useViewStore((s) => s.highlightVisible);
  const multiPanel = useJobStore((s) => s.settings.multiPanel.enabled);
  const panelCount = useJobStore((s) => s.settings.multiPanel.config.panels.length);
  if (!shown) return null;

  const views: [ViewMode, string][] = [
    ['source', t('canvas.sourceView')],
    ['print', t('canvas.printPreview')],
    ...(multiPanel ? [['assembly', t('canvas.assemblyView')] as [ViewMode, string]] : []),
  ];
  const print = viewMode === 'print';

  return (
    <div
      data-testid="view-mode-bar"
      style={{ display: 'flex', alignItems: 'center', gap: 12, padding: '8px 12px', flexShrink: 0 }}
    >
      <div style={{ display: 'flex', flexDirection: 'column', gap: 6 }}>
        <div
          role="group"
          style={{
            display: 'inline-flex',
            padding: 2,
            gap: 2,
            borderRadius: 8,
            background: 'var(--tvq-bg-raised)',
            border: '1px solid var(--tvq-border-subtle)',
          }}
        >
          {views.map(([mode, label]) => {
            const active = mode === viewMode;
            return (
              <button
                key={mode}
                type="button"
                className="tvq-focus"
                aria-pressed={active}
                onClick={() => setViewMode(mode)}
                style={{
                  padding: '3px 12px',
                  borderRadius: 6,
                  fontSize: 11,
                  fontWeight: active ? 600 : 400,
                  color: active ? 'var(--tvq-text-primary)' : 'var(--tvq-text-secondary)',
                  background: active ? 'var(--tvq-bg-surface)' : 'transparent',
                  boxShadow: active ? '0 1px 2px rgba(0,0,0,0.25)' : 'none',
                }}
              >
                {label}
              </button>
            );
          })}
        </div>
        {multiPanel && print && panelCount > 1 && <PanelNavigator index={previewPanelIndex} count={panelCount} />}
      </div>
      {print && (
        <div style={{ marginLeft: 'auto', display: 'flex', gap: 8 }}>
          <Toggle
            label={t('canvas.magnifier')}
            title={t('canvas.magnifierHint')}
            checked={magnifierEnabled}
            testId="toggle-magnifier"
            onChange={setMagnifierEnabled}
          />
          <Toggle
            label={t('canvas.highlightVisible')}
            checked={highlightVisible}
            testId="toggle-highlight"
            onChange={(on) => useViewStore.getState().setHighlightVisible(on)}
          />
        </div>
      )}
    </div>
  );
}
