// The rating of an effective resolution that every quality display shows: colour, label (a key
// of the interface texts), tint.

export interface QualityRating {
  color: string;
  labelKey: string;
  background: string;
}

const RATINGS: readonly [number, QualityRating][] = [
  [150, { color: '#5ec26a', labelKey: 'quality.dpiOptimal', background: 'rgba(94,194,106,0.08)' }],
  [100, { color: '#7ab87f', labelKey: 'quality.dpiAcceptable', background: 'rgba(122,184,127,0.08)' }],
  [72, { color: '#e0a842', labelKey: 'quality.dpiWarning', background: 'rgba(224,168,66,0.08)' }],
];

const POOR: QualityRating = { color: '#e55b5b', labelKey: 'quality.dpiPoor', background: 'rgba(229,91,91,0.08)' };

export function qualityRating(dpi: number): QualityRating {
  return RATINGS.find(([threshold]) => dpi >= threshold)?.[1] ?? POOR;
}
