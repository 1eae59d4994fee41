// A small printer with the print file coming out on the roll, as one orientation lays it.

import { useId } from 'react';

const PAPER = { x: 22, y: 80, width: 156, height: 115 };
const MAX_HEIGHT = 77;

/** The file's rectangle on the paper, in view-box units. */
export function previewRect(
  printWidthMm: number,
  printHeightMm: number,
  rotated: boolean,
  rollWidthMm: number | null | undefined,
): { x: number; y: number; width: number; height: number; overflowing: boolean } {
  const across = rotated ? printHeightMm : printWidthMm;
  const along = rotated ? printWidthMm : printHeightMm;
  const overflowing = !!rollWidthMm && rollWidthMm > 0 && across > rollWidthMm;
  let width: number;
  let height: number;
  if (overflowing) {
    const scale = PAPER.width / rollWidthMm!;
    width = across * scale;
    height = along * scale;
    if (height > MAX_HEIGHT) {
      width *= MAX_HEIGHT / height;
      height = MAX_HEIGHT;
    }
  } else {
    const aspect = rotated ? printHeightMm / printWidthMm : printWidthMm / printHeightMm;
    width = 138;
    height = 138 / aspect;
    if (height > MAX_HEIGHT) {
      height = MAX_HEIGHT;
      width = MAX_HEIGHT * aspect;
    }
  }
  return { x: PAPER.x + (PAPER.width - width) / 2, y: 95 + (95 - height) / 2, width, height, overflowing };
}

export function OrientationPreview({
  printWidthMm,
  printHeightMm,
  rotated,
  rotationLabel,
  active,
  imageUrl,
  rollWidthMm,
}: {
  printWidthMm: number;
  printHeightMm: number;
  rotated: boolean;
  rotationLabel: string;
  active: boolean;
  imageUrl?: string | null;
  rollWidthMm?: number | null;
}) {
  const clipId = useId();
  const rect = previewRect(printWidthMm, printHeightMm, rotated, rollWidthMm);
  const colour = active ? '#c49a5c' : '#8b8b8b';
  const fill = active ? '#c49a5c' : '#a8a8a8';
  const cx = rect.x + rect.width / 2;
  const cy = rect.y + rect.height / 2;
  return (
    <svg
      viewBox="0 0 200 220"
      width="100%"
      role="img"
      aria-label={rotated ? '90° rotated print orientation' : 'Standard print orientation'}
      style={{ display: 'block', maxWidth: 220 }}
    >
      <rect x={14} y={14} width={172} height={60} rx={4} fill="#e8e8ec" stroke="#9a9a9a" />
      <rect x={22} y={28} width={156} height={22} fill="#d4d4d8" />
      <circle cx={22} cy={39} r={6} fill="#d4d4d8" stroke="#9a9a9a" />
      <circle cx={178} cy={39} r={6} fill="#d4d4d8" stroke="#9a9a9a" />
      <rect x={148} y={56} width={32} height={14} rx={2} fill="#cfcfd4" />
      {[156, 164, 172].map((x) => (
        <circle key={x} cx={x} cy={63} r={1.6} fill="#7a7a80" />
      ))}
      <rect x={14} y={74} width={172} height={6} fill="#3b3b3f" />
      <rect x={PAPER.x} y={PAPER.y} width={PAPER.width} height={PAPER.height} fill="#fafafa" />

      {imageUrl ? (
        <g data-testid="preview-file">
          <clipPath id={clipId}>
            <rect x={rect.x} y={rect.y} width={rect.width} height={rect.height} />
          </clipPath>
          <g clipPath={`url(#${clipId})`}>
            {rotated ? (
              <image
                href={imageUrl}
                x={cx - rect.height / 2}
                y={cy - rect.width / 2}
                width={rect.height}
                height={rect.width}
                preserveAspectRatio="xMidYMid slice"
                transform={`rotate(90 ${cx} ${cy})`}
              />
            ) : (
              <image
                href={imageUrl}
                x={rect.x}
                y={rect.y}
                width={rect.width}
                height={rect.height}
                preserveAspectRatio="xMidYMid slice"
              />
            )}
          </g>
          <rect
            x={rect.x}
            y={rect.y}
            width={rect.width}
            height={rect.height}
            fill="none"
            stroke={colour}
            strokeWidth={1.4}
          />
        </g>
      ) : (
        <g data-testid="preview-file">
          <rect
            x={rect.x}
            y={rect.y}
            width={rect.width}
            height={rect.height}
            fill={fill}
            opacity={0.85}
            stroke={colour}
          />
          <circle
            cx={rect.x + rect.width * 0.28}
            cy={rect.y + rect.height * 0.3}
            r={Math.min(rect.width, rect.height) * 0.09}
            fill="#fafafa"
          />
          <polyline
            points={`${rect.x + rect.width * 0.1},${rect.y + rect.height * 0.85} ${rect.x + rect.width * 0.42},${rect.y + rect.height * 0.45} ${rect.x + rect.width * 0.62},${rect.y + rect.height * 0.68} ${rect.x + rect.width * 0.75},${rect.y + rect.height * 0.55} ${rect.x + rect.width * 0.9},${rect.y + rect.height * 0.85}`}
            fill="none"
            stroke="#fafafa"
            strokeWidth={1.4}
          />
        </g>
      )}

      {rect.overflowing &&
        [22, 178].map((x) => (
          <line key={x} data-testid="roll-edge" x1={x} y1={80} x2={x} y2={195} stroke="#e57373" strokeWidth={2} />
        ))}

      <line x1={190} y1={100} x2={190} y2={180} stroke="#7a7a80" strokeWidth={1.5} />
      <polygon points="186,180 194,180 190,184" fill="#7a7a80" />
      <rect x={76} y={200} width={48} height={14} rx={3} fill="#2b2b30" />
      <text x={100} y={210} textAnchor="middle" fontSize={9} fill="#f0f0f0">
        {rotationLabel}
      </text>
    </svg>
  );
}
