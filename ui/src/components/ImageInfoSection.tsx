// The active image's technical data, and how well it fills the canvas as it stands.

import { useTranslation } from 'react-i18next';
import { formatFileSize } from '../format/fileSize';
import { qualityRating } from '../format/qualityRating';
import { useImageStore } from '../stores/imageStore';
import { usePreviewStore } from '../stores/previewStore';

export function ImageInfoSection() {
  const { t } = useTranslation();
  const info = useImageStore((s) => s.info);
  const report = usePreviewStore((s) => s.qualityReport);
  if (!info) return null;
  const rows: [string, string][] = [
    [t('imageInfo.format'), info.format],
    [t('imageInfo.resolution'), `${info.width} × ${info.height} px`],
    [t('imageInfo.dpi'), info.dpiX > 0 ? `${Math.round(info.dpiX)} × ${Math.round(info.dpiY)}` : 'n/a'],
    [t('imageInfo.colorSpace'), info.colorSpace],
    [t('imageInfo.bitDepth'), `${info.bitDepth}-bit`],
    [t('imageInfo.fileSize'), formatFileSize(info.fileSizeBytes)],
  ];
  const rating = report ? qualityRating(report.actualExportDpi) : null;
  return (
    <dl style={{ display: 'grid', gridTemplateColumns: 'auto 1fr', rowGap: 4, columnGap: 12 }}>
      {rows.map(([label, value]) => (
        <div key={label} style={{ display: 'contents' }}>
          <dt style={{ color: 'var(--tvq-text-muted)' }}>{label}</dt>
          <dd style={{ textAlign: 'right', fontFamily: 'ui-monospace, monospace', fontSize: 11 }}>{value}</dd>
        </div>
      ))}
      {report && rating && (
        <div style={{ display: 'contents' }}>
          <dt style={{ color: 'var(--tvq-text-muted)' }}>{t('sidebar.quality')}</dt>
          <dd data-testid="image-info-quality" style={{ textAlign: 'right', fontSize: 11, color: rating.color }}>
            {`${t(rating.labelKey)} (${report.actualExportDpi} DPI)`}
          </dd>
        </div>
      )}
    </dl>
  );
}
