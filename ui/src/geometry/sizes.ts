// Standard canvas sizes and the automatic choice of the size that fits an image best.

export interface StandardSize {
  name: string;
  /** Millimetres, also for the imperial list. */
  width: number;
  height: number;
  category: string;
}

export interface FrameDepth {
  name: string;
  depth: number;
  maxRecommendedSize: number;
  note: string;
}

export interface StandardSizes {
  metric: StandardSize[];
  imperial: StandardSize[];
  frameDepths: FrameDepth[];
}

const cm = (w: number, h: number, category: string): StandardSize => ({
  name: `${w / 10} × ${h / 10} cm`,
  width: w,
  height: h,
  category,
});

const inch = (w: number, h: number, wMm: number, hMm: number, category: string): StandardSize => ({
  name: `${w} × ${h}"`,
  width: wMm,
  height: hMm,
  category,
});

export const STANDARD_SIZES: StandardSizes = {
  metric: [
    cm(200, 200, 'Quadrat'),
    cm(300, 300, 'Quadrat'),
    cm(400, 400, 'Quadrat'),
    cm(500, 500, 'Quadrat'),
    cm(600, 600, 'Quadrat'),
    cm(300, 200, 'Standard'),
    cm(400, 300, 'Standard'),
    cm(450, 300, 'Standard'),
    cm(450, 450, 'Quadrat'),
    cm(500, 400, 'Standard'),
    cm(600, 400, 'Standard'),
    cm(600, 450, 'Standard'),
    cm(700, 500, 'Standard'),
    cm(750, 500, 'Standard'),
    cm(800, 600, 'Groß'),
    cm(900, 600, 'Groß'),
    cm(1000, 700, 'Groß'),
    cm(1000, 750, 'Groß'),
    cm(1200, 800, 'XL'),
    cm(1200, 900, 'XL'),
    cm(1500, 1000, 'XL'),
    cm(1800, 1200, 'XXL'),
    cm(2000, 1500, 'XXL'),
    cm(300, 900, 'Panorama'),
    cm(400, 1200, 'Panorama'),
    cm(500, 1500, 'Panorama'),
    cm(600, 1800, 'Panorama'),
  ],
  imperial: [
    inch(8, 8, 203, 203, 'Square'),
    inch(12, 12, 305, 305, 'Square'),
    inch(8, 10, 203, 254, 'Standard'),
    inch(11, 14, 279, 356, 'Standard'),
    inch(16, 20, 406, 508, 'Medium'),
    inch(18, 24, 457, 610, 'Medium'),
    inch(20, 30, 508, 762, 'Large'),
    inch(24, 36, 610, 914, 'Large'),
    inch(30, 40, 762, 1016, 'XL'),
    inch(36, 48, 914, 1219, 'XL'),
    inch(12, 36, 305, 914, 'Panoramic'),
    inch(20, 60, 508, 1524, 'Panoramic'),
  ],
  frameDepths: [
    { name: 'Study (18mm)', depth: 18, maxRecommendedSize: 800, note: 'Für kleinere Formate bis 80cm' },
    { name: 'Standard (20mm)', depth: 20, maxRecommendedSize: 1200, note: 'Standardstärke bis 120cm' },
    { name: 'Galerie (38mm)', depth: 38, maxRecommendedSize: 1600, note: 'Professioneller Look, bis 160cm' },
    { name: 'Galerie (40mm)', depth: 40, maxRecommendedSize: 1600, note: 'Europäischer Standard Galerie' },
    { name: 'XL (60mm)', depth: 60, maxRecommendedSize: 2500, note: 'Für Großformate über 160cm' },
  ],
};

const positiveFinite = (v: number) => Number.isFinite(v) && v > 0;

/**
 * The standard size whose shape is closest to the image, turned to the image's orientation;
 * among near-equal shapes the one closest to the image's print size when its resolution is known.
 * Nothing for an empty list or an image without a usable pixel size.
 */
export function chooseStandardSize(
  sizes: readonly StandardSize[],
  imageWidth: number,
  imageHeight: number,
  dpiX?: number | null,
  dpiY?: number | null,
): { w: number; h: number } | undefined {
  if (!positiveFinite(imageWidth) || !positiveFinite(imageHeight)) return undefined;
  const aspect = imageWidth / imageHeight;
  const portrait = imageHeight > imageWidth;
  const candidates = sizes.map((size) => {
    const long = Math.max(size.width, size.height);
    const short = Math.min(size.width, size.height);
    const w = portrait ? short : long;
    const h = portrait ? long : short;
    return { w, h, diff: Math.abs(aspect - w / h) };
  });
  if (candidates.length === 0) return undefined;
  const best = Math.min(...candidates.map((c) => c.diff));

  const known = (d: number | null | undefined): d is number => typeof d === 'number' && d > 72 && Number.isFinite(d);
  if (!known(dpiX) || !known(dpiY)) {
    const first = candidates.find((c) => c.diff === best)!;
    return { w: first.w, h: first.h };
  }
  const physW = (imageWidth / dpiX) * 25.4;
  const physH = (imageHeight / dpiY) * 25.4;
  let chosen: (typeof candidates)[number] | undefined;
  let chosenDistance = Infinity;
  for (const c of candidates) {
    if (c.diff > best + 0.01) continue;
    const distance = Math.abs(c.w - physW) + Math.abs(c.h - physH);
    if (distance < chosenDistance) {
      chosen = c;
      chosenDistance = distance;
    }
  }
  return chosen && { w: chosen.w, h: chosen.h };
}

/** Whether width × height is one of the sizes of the list, in either orientation. */
export function isStandardSize(sizes: readonly StandardSize[], widthMm: number, heightMm: number): boolean {
  return sizes.some(
    (s) => (s.width === widthMm && s.height === heightMm) || (s.width === heightMm && s.height === widthMm),
  );
}
