// The foot of the sidebar: output format and its options, the export buttons with the progress the
// core reports, cancelling, and what the last export gave. What a running export needs when the
// sidebar is hidden (progress events, Escape, the orientation question) lives in ExportHost.

import { useEffect, useRef, type CSSProperties, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { cancelExport } from '../actions/cancelExport';
import { changeOrientationDefault } from '../actions/changeOrientationDefault';
import { exportBatch } from '../actions/exportBatch';
import { exportCanvas } from '../actions/exportCanvas';
import { exportCollage } from '../actions/exportCollage';
import { exportMultiPanel } from '../actions/exportMultiPanel';
import { printSettingsOf } from '../actions/stripEntry';
import type { ExportFormat } from '../core/types';
import { batchImages } from '../export/exportFiles';
import { rollWidthLimit } from '../export/resolveOrientation';
import { rollWidthWarning } from '../export/rollWidthWarning';
import { fileNameOf } from '../geometry/files';
import { isAnisotropic } from '../geometry/orientation';
import { rectsOfPanels } from '../geometry/panelRects';
import { activeCalibrationProfile } from '../geometry/printDirection';
import { formatFileSize } from '../format/fileSize';
import { displayUnit, formatLength } from '../format/length';
import { useCatalogueStore } from '../stores/catalogueStore';
import { useCollageStore } from '../stores/collageStore';
import { DEFAULT_JPEG_QUALITY, useExportStore, type ExportMessage } from '../stores/exportStore';
import { useFilmstripStore } from '../stores/filmstripStore';
import { useImageStore } from '../stores/imageStore';
import { useJobStore } from '../stores/jobStore';
import { usePreferencesStore } from '../stores/preferencesStore';
import { useShellStore } from '../stores/shellStore';
import { Check, Segmented } from './controls';

const FORMATS: readonly [ExportFormat, string][] = [
  ['tiff', 'TIFF'],
  ['jpeg', 'JPEG'],
  ['pdf', 'PDF'],
];

const shortcutHint = () => (typeof navigator !== 'undefined' && navigator.platform.includes('Mac') ? '⌘E' : 'Ctrl+E');

/** A button whose accent fill grows with the progress of what it started. */
function ProgressButton({
  fill,
  fillColor = 'var(--tvq-accent)',
  durationMs,
  disabled,
  onClick,
  shimmer = false,
  testId,
  children,
}: {
  fill: number;
  fillColor?: string;
  durationMs: number;
  disabled: boolean;
  onClick: () => void;
  shimmer?: boolean;
  testId: string;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      data-testid={testId}
      className="tvq-focus"
      disabled={disabled}
      onClick={onClick}
      style={{
        position: 'relative',
        overflow: 'hidden',
        width: '100%',
        padding: '7px 12px',
        borderRadius: 7,
        border: 'none',
        background: 'var(--tvq-bg-surface)',
        color: 'var(--tvq-accent-text)',
        fontWeight: 600,
        fontSize: 13,
        cursor: disabled ? 'not-allowed' : 'pointer',
        opacity: disabled && fill >= 1 ? 0.55 : 1,
      }}
    >
      <span
        data-testid={`${testId}-fill`}
        aria-hidden
        style={{
          position: 'absolute',
          inset: 0,
          width: `${Math.max(0, Math.min(1, fill)) * 100}%`,
          background: shimmer
            ? `linear-gradient(90deg, ${fillColor} 0%, var(--tvq-accent-hover) 50%, ${fillColor} 100%)`
            : fillColor,
          backgroundSize: shimmer ? '200% 100%' : undefined,
          animation: shimmer ? 'tvq-shimmer 1.5s ease-in-out infinite' : undefined,
          transition: `width ${durationMs}ms ease`,
        }}
      />
      <span style={{ position: 'relative', display: 'inline-flex', alignItems: 'center', gap: 8 }}>{children}</span>
    </button>
  );
}

function Spinner() {
  return <span className="tvq-spinner" style={{ width: 12, height: 12 }} aria-hidden />;
}

const lineStyle: CSSProperties = { fontSize: 11, color: 'var(--tvq-text-secondary)' };

function MessageLine({ message }: { message: ExportMessage }) {
  const { t } = useTranslation();
  if (message.kind === 'cancelled') {
    return (
      <div data-testid="export-message" role="status" style={{ fontSize: 12, color: 'var(--tvq-yellow)' }}>
        {message.kept ? t('exportMessage.cancelledKept', { files: message.kept }) : t('exportMessage.cancelled')}
      </div>
    );
  }
  if (message.kind === 'failed') {
    return (
      <div data-testid="export-message" role="alert" style={{ fontSize: 12, color: 'var(--tvq-red)' }}>
        {t('exportMessage.failed', { error: message.error })}
      </div>
    );
  }
  const ok = message.failed === 0;
  return (
    <div data-testid="export-message" role={ok ? 'status' : 'alert'} style={{ fontSize: 12 }}>
      <div style={{ color: ok ? 'var(--tvq-green)' : 'var(--tvq-yellow)' }}>
        {t('batch.success', { succeeded: message.succeeded, total: message.total })}
        {!ok && ` · ${t('batch.withFailures', { failed: message.failed })}`}
      </div>
      {message.errors.slice(0, 5).map((e, i) => (
        <div key={i} style={{ ...lineStyle, color: 'var(--tvq-red)', wordBreak: 'break-all' }}>
          {e.fileName}: {e.error}
        </div>
      ))}
    </div>
  );
}

export function ExportPanel() {
  const { t } = useTranslation();

  const appMode = useShellStore((s) => s.appMode);
  const info = useImageStore((s) => s.info);
  const settings = useJobStore((s) => s.settings);
  const format = usePreferencesStore((s) => s.exportFormat);
  const tiffCompression = usePreferencesStore((s) => s.tiffCompression);
  const units = usePreferencesStore((s) => s.units);
  const activeProfileId = usePreferencesStore((s) => s.activeCalibrationProfileId);
  const profiles = useCatalogueStore((s) => s.calibrationProfiles);
  const images = useFilmstripStore((s) => s.images);
  const selectedIds = useFilmstripStore((s) => s.selectedIds);
  const isExportingAll = useFilmstripStore((s) => s.isExportingAll);
  const collageItemCount = useCollageStore((s) => s.items.length);
  const e = useExportStore();

  // A new panel starts at the default quality.
  useEffect(() => useExportStore.getState().set({ jpegQuality: DEFAULT_JPEG_QUALITY }), []);

  // What an export gave (the panel's last line) is scrolled into sight where the panel scrolls.
  const panel = useRef<HTMLDivElement>(null);
  const outcome = e.message ?? e.result ?? e.collageResult;
  useEffect(() => {
    if (outcome) panel.current?.lastElementChild?.scrollIntoView?.({ block: 'nearest' });
  }, [outcome]);

  const busy = e.exporting || isExportingAll || e.multiPanelExporting;
  const anyRunning = busy || e.collageExporting || e.flowActive;

  const profile = activeCalibrationProfile(profiles, activeProfileId);
  const anisotropic = isAnisotropic(profile);
  const rollWidth = rollWidthLimit(e.rollWidthOverride, profile);
  const unit = displayUnit(units);
  const stripConfigs = images.map((image) => printSettingsOf(image).config);
  const warning = rollWidthWarning(profile, rollWidth, stripConfigs, settings.config);
  const batchCount = batchImages(images, selectedIds).length;
  const hint = `(${shortcutHint()})`;
  const { multiPanel, backsideConfig, selectedLogoProfile } = settings;
  const panelCount = multiPanel.arrangement?.rects.length ?? multiPanel.config.panels.length;
  const panelRects = rectsOfPanels(multiPanel.config.panels, multiPanel.arrangement);

  let main: ReactNode;
  if (appMode === 'collage') {
    main = (
      <ProgressButton
        testId="export-main"
        fill={1}
        durationMs={300}
        shimmer={e.collageExporting}
        disabled={anyRunning || collageItemCount === 0}
        onClick={() => void exportCollage()}
      >
        {e.collageExporting ? (
          <>
            <Spinner /> {t('export.exporting')}
          </>
        ) : (
          `${t('collage.exportCollage')} ${hint}`
        )}
      </ProgressButton>
    );
  } else if (multiPanel.enabled) {
    const progress = e.multiPanelExporting ? e.multiPanelProgress : null;
    main = (
      <ProgressButton
        testId="export-main"
        fill={progress && progress.total > 0 ? progress.panel / progress.total : 1}
        durationMs={300}
        disabled={anyRunning || !info || !panelRects || panelCount < 2}
        onClick={() => void exportMultiPanel()}
      >
        {progress ? (
          <>
            <Spinner /> {progress.panel}/{progress.total}
          </>
        ) : (
          `${t('multipanel.exportAllPanels')} (${panelCount})`
        )}
      </ProgressButton>
    );
  } else {
    const progress = e.exporting ? e.exportProgress : null;
    main = (
      <ProgressButton
        testId="export-main"
        fill={progress && progress.totalSteps > 0 ? progress.step / progress.totalSteps : 1}
        durationMs={400}
        disabled={anyRunning || !info}
        onClick={() => void exportCanvas()}
      >
        {progress ? (
          <>
            <Spinner /> {progress.label}
          </>
        ) : (
          `${t('export.export')} ${hint}`
        )}
      </ProgressButton>
    );
  }

  const batchShown = images.length > 1 && !multiPanel.enabled && appMode !== 'collage';
  const batchProgress = isExportingAll ? e.batchProgress : null;

  return (
    <div
      ref={panel}
      data-testid="export-panel"
      style={{ padding: '10px 12px', display: 'flex', flexDirection: 'column', gap: 8 }}
    >
      {warning && (
        <div
          data-testid="roll-width-warning"
          role="alert"
          style={{
            fontSize: 11,
            padding: '6px 8px',
            borderLeft: '3px solid var(--tvq-red)',
            background: 'color-mix(in srgb, var(--tvq-red) 10%, transparent)',
          }}
        >
          ⚠{' '}
          {warning.kind === 'single'
            ? t('calibration.rollWidthOverflowHint', {
                w: formatLength(warning.printWidthMm, units),
                h: formatLength(warning.printHeightMm, units),
                roll: formatLength(warning.rollWidthMm, units),
                unit,
              })
            : t('calibration.rollWidthOverflowHintBatch', {
                count: warning.count,
                roll: formatLength(warning.rollWidthMm, units),
                unit,
              })}
        </div>
      )}

      {anisotropic && profile?.defaultOrientation && (
        <button
          type="button"
          data-testid="orientation-pill"
          className="tvq-button tvq-focus"
          title={t('printOrientation.title')}
          disabled={anyRunning}
          onClick={() => void changeOrientationDefault()}
          style={{ borderRadius: 14, alignSelf: 'flex-start', fontSize: 11 }}
        >
          {t('printOrientation.pillLabel', {
            orientation: t(`calibration.orientationDefault_${profile.defaultOrientation}`),
          })}
        </button>
      )}

      <div style={{ display: 'flex', alignItems: 'center', gap: 8 }}>
        <span style={{ fontSize: 11, color: 'var(--tvq-text-muted)' }}>{t('export.format')}</span>
        <div style={{ flex: 1 }}>
          <Segmented
            label={t('export.format')}
            value={format}
            options={FORMATS}
            onChange={(value) => usePreferencesStore.getState().setExportFormat(value)}
          />
        </div>
      </div>

      {format === 'tiff' && (
        <div title={t('export.tiffCompressionHint')}>
          <Check
            label={t('export.tiffCompressionLabel')}
            checked={tiffCompression}
            onChange={() => usePreferencesStore.getState().setTiffCompression(!tiffCompression)}
          />
        </div>
      )}

      {format === 'jpeg' && (
        <label style={{ display: 'flex', alignItems: 'center', gap: 8, fontSize: 12 }}>
          <span>{t('export.quality')}</span>
          <input
            type="range"
            min={80}
            max={100}
            step={1}
            value={e.jpegQuality}
            style={{ flex: 1, minWidth: 0, accentColor: 'var(--tvq-accent)' }}
            onChange={(event) => useExportStore.getState().set({ jpegQuality: Number(event.target.value) })}
          />
          <span data-testid="jpeg-quality" style={{ minWidth: 34, textAlign: 'right' }}>
            {e.jpegQuality}%
          </span>
        </label>
      )}

      {backsideConfig.enabled && (
        <div style={lineStyle}>
          {t('export.backsideIncluded')}
          {selectedLogoProfile && ` (${selectedLogoProfile.name})`}
        </div>
      )}

      {main}

      {batchShown && (
        <ProgressButton
          testId="export-batch"
          fill={batchProgress && batchProgress.total > 0 ? batchProgress.current / batchProgress.total : 1}
          fillColor={isExportingAll ? 'var(--tvq-accent)' : '#a07a48'}
          durationMs={300}
          disabled={anyRunning}
          onClick={() => void exportBatch()}
        >
          {batchProgress ? (
            <>
              <Spinner /> {batchProgress.current}/{batchProgress.total}
            </>
          ) : (
            t('batch.process', { count: batchCount })
          )}
        </ProgressButton>
      )}

      {busy && (
        <button
          type="button"
          data-testid="export-cancel"
          className="tvq-button tvq-focus"
          disabled={e.cancelling}
          onClick={cancelExport}
        >
          {e.cancelling ? t('export.cancelling') : `${t('export.cancel')} (Esc)`}
        </button>
      )}

      {e.message && <MessageLine message={e.message} />}

      {/* Each mode shows the result of its own export. */}
      {e.result && appMode !== 'collage' && (
        <div data-testid="export-result" style={{ fontSize: 12, display: 'flex', flexDirection: 'column', gap: 2 }}>
          <div style={{ color: 'var(--tvq-green)', fontWeight: 600 }}>{t('export.success')}</div>
          <div style={lineStyle}>
            {e.result.main.widthPx} x {e.result.main.heightPx} px
          </div>
          <div style={lineStyle}>
            {e.result.main.format} -- {formatFileSize(e.result.main.fileSizeBytes)}
          </div>
          {e.result.backside && (
            <div style={lineStyle}>
              {t('export.backside')}: {e.result.backside.widthPx} x {e.result.backside.heightPx} px ·{' '}
              {fileNameOf(e.result.backside.outputPath)}
            </div>
          )}
        </div>
      )}

      {e.collageResult && appMode === 'collage' && (
        <div data-testid="export-result" style={{ fontSize: 12, display: 'flex', flexDirection: 'column', gap: 2 }}>
          <div style={{ color: 'var(--tvq-green)', fontWeight: 600 }}>{t('export.success')}</div>
          <div style={lineStyle}>
            {e.collageResult.widthPx} x {e.collageResult.heightPx} px
          </div>
          <div style={lineStyle}>
            {e.collageResult.format} -- {formatFileSize(e.collageResult.fileSizeBytes)}
          </div>
        </div>
      )}
    </div>
  );
}
