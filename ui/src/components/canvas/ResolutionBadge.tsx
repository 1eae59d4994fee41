// The expected print resolution and the print size near a rectangle's lower right corner, as the
// crop editor and the panel editor show them: the dpi in the colour of its quality rating, the
// size in millimetres below it. Placed inside the rectangle it describes.

import { qualityRating } from '../../format/qualityRating';

const TEXT_SHADOW = '0 1px 2px rgba(0,0,0,0.8)';

export function ResolutionBadge({
  dpi,
  widthMm,
  heightMm,
  testIdPrefix,
}: {
  dpi: number;
  widthMm: number;
  heightMm: number;
  testIdPrefix: string;
}) {
  const rating = qualityRating(dpi);
  return (
    <>
      <div
        data-testid={`${testIdPrefix}-dpi`}
        style={{
          position: 'absolute',
          right: 4,
          // Its top 28 px above the rectangle's bottom, the size line's 16 px.
          bottom: 16,
          display: 'flex',
          alignItems: 'center',
          gap: 4,
          fontSize: 9,
          fontWeight: 700,
          lineHeight: '12px',
          whiteSpace: 'nowrap',
          color: rating.color,
          textShadow: TEXT_SHADOW,
          pointerEvents: 'none',
        }}
      >
        <span
          style={{
            width: 6,
            height: 6,
            borderRadius: '50%',
            background: rating.color,
            boxShadow: `0 0 4px color-mix(in srgb, ${rating.color} 50%, transparent)`,
          }}
        />
        {`${dpi} DPI`}
      </div>
      <div
        data-testid={`${testIdPrefix}-size`}
        style={{
          position: 'absolute',
          right: 4,
          bottom: 4,
          fontSize: 9,
          lineHeight: '12px',
          whiteSpace: 'nowrap',
          color: 'rgba(255,255,255,0.85)',
          textShadow: TEXT_SHADOW,
          pointerEvents: 'none',
        }}
      >
        {`${widthMm}x${heightMm}mm`}
      </div>
    </>
  );
}
