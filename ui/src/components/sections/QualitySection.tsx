// The quality of the job: the core's report on the active image, or in collage mode the
// resolution each filled frame gets.

import { useTranslation } from 'react-i18next';
import type { ImageInfo } from '../../core/types';
import { qualityRating } from '../../format/qualityRating';
import { useCollageStore, type CollageItem } from '../../stores/collageStore';
import { useFilmstripStore } from '../../stores/filmstripStore';
import { useJobStore } from '../../stores/jobStore';
import { usePreviewStore } from '../../stores/previewStore';
import { Stack } from '../controls';
import { useHeldWhilePressed } from '../useHeldWhilePressed';

const muted = { color: 'var(--tvq-text-muted)' } as const;

function Line({ label, value, color }: { label: string; value: string; color?: string }) {
  return (
    <div style={{ display: 'flex', justifyContent: 'space-between', gap: 8, fontSize: 11 }}>
      <span style={muted}>{label}</span>
      <span className="tvq-mono" style={{ color }}>
        {value}
      </span>
    </div>
  );
}

/** The dpi a frame gets from its picture: the part of the source that fills the frame's shape. */
export function frameDpi(item: Pick<CollageItem, 'cropRect' | 'widthMm' | 'heightMm'>, info: ImageInfo): number {
  const w = item.cropRect?.width ?? info.width;
  const h = item.cropRect?.height ?? info.height;
  const s = item.widthMm / item.heightMm;
  const m = w / h;
  const usableW = m > s ? h * s : w;
  const usableH = m > s ? h : w / s;
  return Math.round(Math.min(usableW / (item.widthMm / 25.4), usableH / (item.heightMm / 25.4)));
}

function CollageQuality() {
  const { t } = useTranslation();
  const items = useCollageStore((s) => s.items);
  const images = useFilmstripStore((s) => s.images);
  const config = useJobStore((s) => s.settings.config);
  const byId = new Map(images.map((image) => [image.id, image]));
  const frames = items.flatMap((item) => {
    const info = item.imageId ? byId.get(item.imageId)?.info : null;
    return info ? [{ index: item.zIndex + 1, dpi: frameDpi(item, info) }] : [];
  });
  if (frames.length === 0) return <div style={muted}>{t('common.insertImages')}</div>;
  const dpis = frames.map((f) => f.dpi);
  const min = Math.min(...dpis);
  const max = Math.max(...dpis);
  return (
    <Stack gap={4}>
      <div style={{ color: qualityRating(min).color, fontWeight: 600 }}>
        {min === max ? `${min} DPI` : `${min}–${max} DPI`}
      </div>
      <div style={{ ...muted, fontSize: 11 }}>{t('quality.imageCount', { count: frames.length })}</div>
      {frames.map((f) => (
        <Line
          key={f.index}
          label={t('quality.frame', { index: f.index })}
          value={`${f.dpi} DPI`}
          color={qualityRating(f.dpi).color}
        />
      ))}
      <Line
        label={t('common.outputAt300')}
        value={`${Math.round((config.widthMm / 25.4) * 300)} × ${Math.round((config.heightMm / 25.4) * 300)} px`}
      />
    </Stack>
  );
}

function scaleText(t: (key: string) => string, scaleFactor: number): string {
  const n = Math.round(scaleFactor * 100);
  if (n === 100) return '100%';
  return `${n}% (${t(scaleFactor < 1 ? 'common.reduction' : 'common.enlargement')})`;
}

export function QualitySection({ collage }: { collage: boolean }) {
  const { t } = useTranslation();
  // The wrap's buttons lie below: a report that lands during a click's press waits for its release.
  const [ref, report] = useHeldWhilePressed(usePreviewStore((s) => s.qualityReport));
  if (collage) return <CollageQuality />;
  if (!report) {
    return (
      <div ref={ref} style={muted}>
        {t('common.loadImageFirst')}
      </div>
    );
  }
  const rating = qualityRating(report.actualExportDpi);
  return (
    <div ref={ref} style={{ display: 'flex', flexDirection: 'column', gap: 4 }}>
      <div
        data-testid="quality-dpi"
        style={{ padding: '6px 8px', borderRadius: 6, background: rating.background, color: rating.color }}
      >
        <span style={{ fontWeight: 600 }}>{`${report.actualExportDpi} DPI`}</span>
        <span style={{ fontSize: 11, marginLeft: 8 }}>{t(rating.labelKey)}</span>
      </div>
      <Line label={t('quality.targetResolution')} value={`${report.targetWidthPx} × ${report.targetHeightPx}`} />
      <Line label={t('quality.scaleFactor')} value={scaleText(t, report.scaleFactor)} />
      <Line
        label={t('quality.maxSizeAt150')}
        value={`${Math.round(report.maxWidthAt150dpiMm / 10)} × ${Math.round(report.maxHeightAt150dpiMm / 10)} cm`}
      />
      {(report.warnings ?? []).map((warning) => (
        <div key={warning} data-testid="quality-warning" style={{ fontSize: 11, color: 'var(--tvq-yellow)' }}>
          {`! ${warning}`}
        </div>
      ))}
    </div>
  );
}
