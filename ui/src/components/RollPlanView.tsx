// The roll as the chosen orientations fill it: strips one after the other along the feed, the
// batch's images side by side in each. An image that could lie the other way turns on a click.

import { useEffect, useId, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import type { PrintOrientation } from '../core/types';
import { otherOrientationFits, type OrientationRecommendation } from '../geometry/orientation';
import type { BatchOrientationPlan } from '../geometry/rollNesting';

const SIDE = 12;
const INNER = 216;
const MIN_LENGTH = 80;
const MAX_BOX = 520;

export interface RollPlanImage {
  index: number;
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface RollPlanLayout {
  scale: number;
  totalFeedMm: number;
  drawnLength: number;
  stripTops: number[];
  images: RollPlanImage[];
}

function footprintOf(rec: OrientationRecommendation, orientation: PrintOrientation | undefined) {
  return orientation === 'crosswise'
    ? { acrossMm: rec.acrossRollCrosswiseMm, feedMm: rec.feedLengthCrosswiseMm }
    : { acrossMm: rec.acrossRollLengthwiseMm, feedMm: rec.feedLengthLengthwiseMm };
}

/** Where each strip and image is drawn, in px: the roll's width is 216 px. */
export function rollPlanLayout(
  plan: Pick<BatchOrientationPlan, 'strips' | 'orientations' | 'perImage'>,
  rollWidthMm: number,
): RollPlanLayout {
  const scale = INNER / rollWidthMm;
  const totalFeedMm = plan.strips.reduce((sum, strip) => sum + strip.feedLengthMm, 0);
  const stripTops: number[] = [];
  const placed: RollPlanImage[] = [];
  let y = SIDE;
  for (const strip of plan.strips) {
    stripTops.push(y);
    const pieces = strip.imageIndices
      .map((index) => ({ index, ...footprintOf(plan.perImage[index], plan.orientations[index]) }))
      .sort((a, b) => b.acrossMm - a.acrossMm);
    let x = SIDE;
    for (const piece of pieces) {
      const width = Math.max(1, piece.acrossMm * scale);
      placed.push({ index: piece.index, x, y, width, height: Math.max(1, piece.feedMm * scale) });
      x += width;
    }
    y += strip.feedLengthMm * scale;
  }
  return { scale, totalFeedMm, drawnLength: Math.max(MIN_LENGTH, totalFeedMm * scale), stripTops, images: placed };
}

/** A turning arrow inside an image: clockwise for a lengthwise image, else counter-clockwise. */
function turnArrow(cx: number, cy: number, r: number, clockwise: boolean): string {
  const rad = (deg: number) => (deg * Math.PI) / 180;
  const start = clockwise ? 110 : 70;
  const end = clockwise ? start + 280 : start - 280;
  const point = (deg: number) => [cx + r * Math.cos(rad(deg)), cy + r * Math.sin(rad(deg))];
  const [sx, sy] = point(start);
  const [ex, ey] = point(end);
  // Direction of travel at the end, and the head's two strokes pointing back from there.
  const travel = clockwise ? rad(end) + Math.PI / 2 : rad(end) - Math.PI / 2;
  const head = 0.45 * r;
  const barb = (side: number) => {
    const a = travel + Math.PI + side * rad(25);
    return `M ${ex} ${ey} L ${ex + head * Math.cos(a)} ${ey + head * Math.sin(a)}`;
  };
  return `M ${sx} ${sy} A ${r} ${r} 0 1 ${clockwise ? 1 : 0} ${ex} ${ey} ${barb(1)} ${barb(-1)}`;
}

export function RollPlanView({
  plan,
  currentIndex,
  rollWidthMm,
  thumbnails,
  hoveredIdx,
  orientations,
  onHoverChange,
  toDisplay,
  unitLabel,
  onJumpToImage,
}: {
  plan: BatchOrientationPlan;
  currentIndex: number;
  rollWidthMm: number;
  thumbnails: (string | null | undefined)[];
  hoveredIdx: number | null;
  orientations: PrintOrientation[];
  onHoverChange: (index: number | null) => void;
  toDisplay: (mm: number) => number;
  unitLabel: string;
  onJumpToImage?: (index: number) => void;
}) {
  const { t } = useTranslation();
  const idPrefix = useId();
  const box = useRef<HTMLDivElement>(null);
  const layout = rollPlanLayout(plan, rollWidthMm);
  const height = layout.drawnLength + 2 * SIDE;
  const scrolls = layout.drawnLength > MAX_BOX;
  const canTurn = (index: number) =>
    !!onJumpToImage &&
    !!plan.perImage[index] &&
    otherOrientationFits(plan.perImage[index], orientations[index] ?? 'lengthwise');
  const clickable = !!onJumpToImage && plan.perImage.some((_, index) => canTurn(index));

  const focusedTop = (() => {
    const image = layout.images.find((i) => i.index === currentIndex);
    return image ? image.y + image.height / 2 : null;
  })();
  useEffect(() => {
    const element = box.current;
    if (!scrolls || !element || focusedTop === null || typeof element.scrollTo !== 'function') return;
    element.scrollTo({ top: Math.max(0, focusedTop - element.clientHeight / 2), behavior: 'smooth' });
  }, [currentIndex, scrolls, focusedTop]);

  const fmt = (mm: number) => toDisplay(mm).toFixed(1);
  return (
    <aside style={{ width: 240, flex: '0 0 240px', display: 'flex', flexDirection: 'column', gap: 6 }}>
      <div style={{ fontWeight: 600, fontSize: 13 }}>{t('printOrientation.rollPlanTitle')}</div>
      <div style={{ fontSize: 11, color: 'var(--tvq-text-secondary)' }}>
        {t('printOrientation.rollPlanDimensions', {
          width: fmt(rollWidthMm),
          length: fmt(layout.totalFeedMm),
          unit: unitLabel,
        })}
      </div>
      <div
        ref={box}
        data-testid="roll-plan-box"
        style={{ maxHeight: MAX_BOX, overflowY: scrolls ? 'auto' : 'visible' }}
      >
        <svg
          width={240}
          height={height}
          viewBox={`0 0 240 ${height}`}
          role="img"
          aria-label={t('printOrientation.rollPlanAria')}
          style={{ display: 'block' }}
        >
          <rect x={SIDE} y={SIDE} width={INNER} height={layout.drawnLength} fill="#f4f4f6" stroke="#9a9a9a" />
          {layout.stripTops.slice(1).map((y) => (
            <line key={y} x1={SIDE} y1={y} x2={SIDE + INNER} y2={y} stroke="#8b8b8b" strokeDasharray="3 2" />
          ))}
          {layout.images.map((image) => {
            const turnable = canTurn(image.index);
            const focused = image.index === currentIndex;
            const crosswise = orientations[image.index] === 'crosswise';
            const thumb = thumbnails[image.index];
            const cx = image.x + image.width / 2;
            const cy = image.y + image.height / 2;
            const radius = Math.min(image.width, image.height) * 0.32;
            const clipId = `${idPrefix}-clip-${image.index}`;
            return (
              <g
                key={image.index}
                data-testid={`roll-plan-image-${image.index}`}
                data-turnable={turnable}
                style={{ cursor: turnable ? 'pointer' : 'default' }}
                onMouseEnter={() => onHoverChange(image.index)}
                onMouseLeave={() => onHoverChange(null)}
                onClick={turnable ? () => onJumpToImage!(image.index) : undefined}
              >
                <clipPath id={clipId}>
                  <rect x={image.x} y={image.y} width={image.width} height={image.height} />
                </clipPath>
                {thumb ? (
                  <g clipPath={`url(#${clipId})`}>
                    <image
                      href={thumb}
                      x={crosswise ? cx - image.height / 2 : image.x}
                      y={crosswise ? cy - image.width / 2 : image.y}
                      width={crosswise ? image.height : image.width}
                      height={crosswise ? image.width : image.height}
                      preserveAspectRatio="xMidYMid slice"
                      transform={crosswise ? `rotate(90 ${cx} ${cy})` : undefined}
                    />
                  </g>
                ) : (
                  <rect
                    x={image.x}
                    y={image.y}
                    width={image.width}
                    height={image.height}
                    fill="rgba(196, 154, 92, 0.35)"
                  />
                )}
                <rect
                  x={image.x}
                  y={image.y}
                  width={image.width}
                  height={image.height}
                  fill="none"
                  stroke={focused ? 'var(--tvq-accent)' : '#9a9a9a'}
                  strokeWidth={focused ? 2 : 0.6}
                />
                {image.width > 18 && image.height > 14 && (
                  <g>
                    <rect x={image.x + 2} y={image.y + 2} width={14} height={11} rx={2} fill="rgba(0, 0, 0, 0.6)" />
                    <text x={image.x + 9} y={image.y + 10.5} textAnchor="middle" fontSize={8} fill="#fff">
                      {image.index + 1}
                    </text>
                  </g>
                )}
                {turnable && hoveredIdx === image.index && (
                  <g data-testid="turn-arrow">
                    <rect
                      x={image.x}
                      y={image.y}
                      width={image.width}
                      height={image.height}
                      fill="rgba(0, 0, 0, 0.45)"
                    />
                    {radius > 6 && (
                      <path
                        d={turnArrow(cx, cy, radius, !crosswise)}
                        fill="none"
                        stroke="#fff"
                        strokeWidth={Math.max(1.5, 0.15 * radius)}
                        strokeLinecap="round"
                      />
                    )}
                  </g>
                )}
              </g>
            );
          })}
          <line x1={232} y1={SIDE} x2={232} y2={SIDE + layout.drawnLength - 4} stroke="#7a7a80" strokeWidth={1.2} />
          <polygon
            points={`229,${SIDE + layout.drawnLength - 4} 235,${SIDE + layout.drawnLength - 4} 232,${SIDE + layout.drawnLength}`}
            fill="#7a7a80"
          />
        </svg>
      </div>
      <div style={{ fontSize: 11, color: 'var(--tvq-text-muted)' }}>
        {clickable ? t('printOrientation.rollPlanHintClickable') : t('printOrientation.rollPlanHintStatic')}
      </div>
    </aside>
  );
}
