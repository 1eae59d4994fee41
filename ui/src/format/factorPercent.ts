// A calibration factor as the percentage the page shows beside it: the texts carry no sign of
// their own, so a shrinking factor reads "-0.99 %" and a growing one "+1.01 %".

/** 1.0101 → "+1.01", 0.9901 → "-0.99", 1 → "+0.00"; a value that rounds to zero reads "+0.00". */
export function formatFactorPercent(factor: number): string {
  const text = ((factor - 1) * 100).toFixed(2);
  return Number(text) < 0 ? text : `+${text.replace('-', '')}`;
}
