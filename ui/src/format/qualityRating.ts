// The rating of an effective resolution that every quality display shows: colour, label, tint.
// The labels are fixed German texts.

export interface QualityRating {
  color: string;
  label: string;
  background: string;
}

const RATINGS: readonly [number, QualityRating][] = [
  [150, { color: '#5ec26a', label: 'Optimale Qualität', background: 'rgba(94,194,106,0.08)' }],
  [100, { color: '#7ab87f', label: 'Ausreichend', background: 'rgba(122,184,127,0.08)' }],
  [72, { color: '#e0a842', label: 'Kritisch', background: 'rgba(224,168,66,0.08)' }],
];

const POOR: QualityRating = { color: '#e55b5b', label: 'Sehr schlecht', background: 'rgba(229,91,91,0.08)' };

export function qualityRating(dpi: number): QualityRating {
  return RATINGS.find(([threshold]) => dpi >= threshold)?.[1] ?? POOR;
}
