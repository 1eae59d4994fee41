// The multi-panel section: layout and columns, the ready-made templates, the panels with their
// sizes, the wall gap, the align / distribute / match tools for the selected panels, re-arranging
// and rotating, and the wall view. Every change goes through the multi-panel actions.

import type { MouseEvent, ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import {
  addPanel,
  alignPanels,
  applyMultiPanelTemplate,
  autoArrangePanels,
  distributePanels,
  matchPanelSizes,
  MAX_GAP_MM,
  MAX_PANEL_MM,
  MIN_PANEL_MM,
  MIN_PANELS,
  pickPanel,
  removePanel,
  rotateAllPanels,
  setGap,
  setLayout,
  setPanelSize,
} from '../../actions/multiPanel';
import type { PanelLayout } from '../../core/types';
import type { AlignMode, DistributeAxis, MatchMode } from '../../geometry/panelRects';
import { PANEL_TEMPLATES } from '../../geometry/panelWall';
import { useJobStore } from '../../stores/jobStore';
import { useViewStore } from '../../stores/viewStore';
import { Caption, Row, Segmented, Stack } from '../controls';
import { CloseIcon } from '../icons';
import { SizeNumberField } from '../SizeNumberField';
import { PanelTemplateThumbnail } from './PanelTemplateThumbnail';
import { WallView } from './WallView';

const keysOf = (event: MouseEvent) => ({ toggle: event.ctrlKey || event.metaKey, shift: event.shiftKey });

function ToolButton({ text, title, onClick }: { text: string; title: string; onClick: () => void }) {
  return (
    <button
      type="button"
      className="tvq-focus tvq-hover"
      title={title}
      aria-label={title}
      onClick={onClick}
      style={{
        minWidth: 26,
        padding: '3px 6px',
        borderRadius: 5,
        fontSize: 11,
        fontWeight: 600,
        background: 'var(--tvq-bg-surface)',
      }}
    >
      {text}
    </button>
  );
}

function ToolRow({ caption, children }: { caption: string; children: ReactNode }) {
  return (
    <div>
      <Caption>{caption}</Caption>
      <div style={{ display: 'flex', gap: 4, flexWrap: 'wrap' }}>{children}</div>
    </div>
  );
}

export function MultiPanelSection() {
  const { t } = useTranslation();
  const config = useJobStore((s) => s.settings.multiPanel.config);
  const active = useViewStore((s) => s.activePanelIndex);
  const selected = useViewStore((s) => s.selectedPanelIndices);
  const { panels, layout, gapMm } = config;
  const columns = layout.type === 'grid' ? layout.columns : 2;
  const tooFew = panels.length < MIN_PANELS;

  const align: [string, AlignMode, string][] = [
    ['L', 'left', t('collage.alignLeft')],
    ['R', 'right', t('collage.alignRight')],
    ['O', 'top', t('collage.alignTop')],
    ['U', 'bottom', t('collage.alignBottom')],
    ['MH', 'centerH', t('collage.alignCenter')],
    ['MV', 'centerV', t('collage.alignMiddle')],
  ];
  const distribute: [string, DistributeAxis, string][] = [
    ['H', 'horizontal', t('collage.distributeH')],
    ['V', 'vertical', t('collage.distributeV')],
  ];
  const match: [string, MatchMode, string][] = [
    ['B', 'width', t('multipanel.equalWidth')],
    ['H', 'height', t('multipanel.equalHeight')],
    ['BH', 'both', t('multipanel.equalBoth')],
  ];

  return (
    <Stack>
      <div>
        <Caption>Layout</Caption>
        <Segmented<PanelLayout['type']>
          label="Layout"
          value={layout.type}
          options={[
            ['horizontal', t('multipanel.horizontal')],
            ['vertical', t('multipanel.vertical')],
            ['grid', t('multipanel.grid')],
          ]}
          onChange={(type) => setLayout(type === 'grid' ? { type, columns } : { type })}
        />
      </div>
      {layout.type === 'grid' && (
        <Row gap={6}>
          <span style={{ fontSize: 11, color: 'var(--tvq-text-muted)', alignSelf: 'center' }}>
            {t('multipanel.columns')}
          </span>
          {[2, 3].map((n) => (
            <button
              key={n}
              type="button"
              className="tvq-focus tvq-hover"
              aria-pressed={columns === n}
              onClick={() => setLayout({ type: 'grid', columns: n })}
              style={{
                padding: '3px 10px',
                borderRadius: 5,
                fontSize: 12,
                background: columns === n ? 'var(--tvq-accent-subtle)' : 'var(--tvq-bg-surface)',
                color: columns === n ? 'var(--tvq-accent)' : undefined,
              }}
            >
              {n}
            </button>
          ))}
        </Row>
      )}

      <div>
        <Caption>{t('multipanel.templates')}</Caption>
        <div style={{ display: 'grid', gridTemplateColumns: 'repeat(3, 1fr)', gap: 4 }}>
          {PANEL_TEMPLATES.map((template) => (
            <button
              key={template.id}
              type="button"
              className="tvq-focus tvq-hover"
              data-testid={`template-${template.id}`}
              title={t('multipanel.panelsLayout', { count: template.panels.length, layout: template.layout.type })}
              onClick={() => applyMultiPanelTemplate(template)}
              style={{
                display: 'flex',
                flexDirection: 'column',
                alignItems: 'center',
                gap: 3,
                padding: '6px 2px',
                borderRadius: 6,
                border: '1px solid var(--tvq-border-subtle)',
                fontSize: 10,
              }}
            >
              <PanelTemplateThumbnail template={template} />
              <span>{template.name}</span>
            </button>
          ))}
        </div>
      </div>

      <div>
        <Caption>{`Panels (${panels.length})`}</Caption>
        <div style={{ display: 'flex', flexDirection: 'column', gap: 3 }}>
          {panels.map((panel) => {
            const picked = panel.index === active || selected.has(panel.index);
            return (
              <div
                key={panel.index}
                data-testid={`panel-row-${panel.index}`}
                onClick={(event) => pickPanel(panel.index, keysOf(event))}
                style={{
                  display: 'flex',
                  alignItems: 'center',
                  gap: 4,
                  padding: '3px 6px',
                  borderRadius: 6,
                  cursor: 'pointer',
                  fontSize: 11,
                  background: picked ? 'var(--tvq-accent-subtle)' : 'transparent',
                  border: `1px solid ${panel.index === active ? 'var(--tvq-accent)' : 'transparent'}`,
                }}
              >
                <span style={{ width: 14, fontWeight: 600, color: 'var(--tvq-text-muted)' }}>{panel.index + 1}</span>
                <SizeNumberField
                  label={`${panel.index + 1}: ${t('size.width')}`}
                  hideLabel
                  width={60}
                  unit=""
                  value={panel.widthMm}
                  min={MIN_PANEL_MM}
                  max={MAX_PANEL_MM}
                  step={10}
                  testId={`panel-width-${panel.index}`}
                  onCommit={(widthMm) => setPanelSize(panel.index, widthMm, panel.heightMm)}
                />
                <span>x</span>
                <SizeNumberField
                  label={`${panel.index + 1}: ${t('size.height')}`}
                  hideLabel
                  width={60}
                  unit=""
                  value={panel.heightMm}
                  min={MIN_PANEL_MM}
                  max={MAX_PANEL_MM}
                  step={10}
                  testId={`panel-height-${panel.index}`}
                  onCommit={(heightMm) => setPanelSize(panel.index, panel.widthMm, heightMm)}
                />
                <span style={{ color: 'var(--tvq-text-muted)' }}>mm</span>
                {panels.length > MIN_PANELS && (
                  <button
                    type="button"
                    className="tvq-focus tvq-hover"
                    title={t('multipanel.removePanel')}
                    aria-label={t('multipanel.removePanel')}
                    data-testid={`panel-remove-${panel.index}`}
                    onClick={(event) => {
                      event.stopPropagation();
                      removePanel(panel.index);
                    }}
                    style={{ marginLeft: 'auto', padding: 2, borderRadius: 4, color: 'var(--tvq-text-muted)' }}
                  >
                    <CloseIcon size={12} />
                  </button>
                )}
              </div>
            );
          })}
        </div>
        <button
          type="button"
          className="tvq-focus tvq-hover"
          data-testid="panel-add"
          onClick={() => addPanel()}
          style={{
            marginTop: 4,
            width: '100%',
            display: 'flex',
            alignItems: 'center',
            justifyContent: 'center',
            gap: 4,
            padding: '5px 0',
            borderRadius: 6,
            border: '1px dashed var(--tvq-border)',
            fontSize: 11,
            color: 'var(--tvq-text-secondary)',
          }}
        >
          {t('multipanel.addPanel')}
        </button>
      </div>

      <label style={{ display: 'flex', alignItems: 'center', gap: 6, fontSize: 11 }}>
        <span style={{ color: 'var(--tvq-text-muted)', flex: 1 }}>{t('multipanel.gap')}</span>
        <input
          type="number"
          className="tvq-focus tvq-input"
          data-testid="panel-gap"
          min={0}
          max={MAX_GAP_MM}
          step={5}
          value={gapMm}
          onChange={(event) => {
            const typed = event.currentTarget.value === '' ? 0 : Number(event.currentTarget.value);
            setGap(Math.max(0, Number.isFinite(typed) ? typed : 0));
          }}
          style={{ width: 64 }}
        />
        <span style={{ color: 'var(--tvq-text-muted)' }}>mm</span>
      </label>

      {selected.size >= 2 && (
        <div
          data-testid="panel-tools"
          style={{
            display: 'flex',
            flexDirection: 'column',
            gap: 6,
            padding: 8,
            borderRadius: 6,
            background: 'var(--tvq-bg-deep)',
          }}
        >
          <ToolRow caption={t('multipanel.align')}>
            {align.map(([text, mode, title]) => (
              <ToolButton key={mode} text={text} title={title} onClick={() => alignPanels(mode)} />
            ))}
          </ToolRow>
          <ToolRow caption={t('multipanel.distribute')}>
            {distribute.map(([text, axis, title]) => (
              <ToolButton key={axis} text={text} title={title} onClick={() => distributePanels(axis)} />
            ))}
          </ToolRow>
          <ToolRow caption={t('multipanel.match')}>
            {match.map(([text, mode, title]) => (
              <ToolButton key={mode} text={text} title={title} onClick={() => matchPanelSizes(mode)} />
            ))}
          </ToolRow>
        </div>
      )}

      <Row gap={6}>
        <button
          type="button"
          className="tvq-focus tvq-hover"
          disabled={tooFew}
          onClick={() => void autoArrangePanels()}
          style={{ flex: 1, padding: '5px 0', borderRadius: 6, fontSize: 11, background: 'var(--tvq-bg-surface)' }}
        >
          {t('multipanel.newArrangement')}
        </button>
        <button
          type="button"
          className="tvq-focus tvq-hover"
          disabled={tooFew}
          title={t('multipanel.toggleOrientation')}
          onClick={() => rotateAllPanels()}
          style={{ flex: 1, padding: '5px 0', borderRadius: 6, fontSize: 11, background: 'var(--tvq-bg-surface)' }}
        >
          {t('multipanel.rotate')}
        </button>
      </Row>

      {!tooFew && (
        <div>
          <Caption>{t('multipanel.wallView')}</Caption>
          <WallView
            config={config}
            active={active}
            selected={selected}
            onPick={(index, event) => pickPanel(index, keysOf(event))}
          />
          <div style={{ fontSize: 10, color: 'var(--tvq-text-muted)', marginTop: 2 }}>
            {t('multipanel.parts', { count: panels.length }) +
              (gapMm > 0 ? t('multipanel.gapDistance', { gap: gapMm }) : '')}
          </div>
        </div>
      )}
    </Stack>
  );
}
