import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { recommendOrientation } from '../geometry/orientation';
import { evaluateBatchPlan } from '../geometry/rollNesting';
import { ensureTexts } from '../testing/stores';
import {
  parseRollWidthOverride,
  PrintOrientationDialog,
  type PrintOrientationDialogProps,
} from './PrintOrientationDialog';
import { previewRect } from './OrientationPreview';
import { rollPlanLayout, RollPlanView } from './RollPlanView';

beforeAll(() => ensureTexts());
afterEach(cleanup);

const profile = { name: 'Canvas matt', factorLength: 1.02, factorWidth: 1, defaultOrientation: null };

function open(patch: Partial<PrintOrientationDialogProps> = {}) {
  const props: PrintOrientationDialogProps = {
    open: true,
    profile,
    printWidthMm: 700,
    printHeightMm: 500,
    rollWidthLimitMm: 1000,
    unitLabel: 'cm',
    toDisplay: (mm) => mm / 10,
    onCommit: vi.fn(),
    onCancel: vi.fn(),
    onRollWidthOverride: vi.fn(),
    onFocusedIndexChange: vi.fn(),
    ...patch,
  };
  const view = render(<PrintOrientationDialog {...props} />);
  return { props, view };
}

const card = (orientation: 'lengthwise' | 'crosswise') =>
  screen.getByTestId(`orientation-${orientation}`) as HTMLButtonElement;
const startExport = () => fireEvent.click(screen.getByText('Export starten'));

describe('single image', () => {
  it('shows both options with printed size, factors and feed, and commits the chosen one', () => {
    const { props } = open({
      recommendation: recommendOrientation({ printWidthMm: 700, printHeightMm: 500 }, profile, 1000),
    });
    expect(
      screen.getByText('Profil: Canvas matt  ·  Länge +2.00 % · Breite +0.00 %', { normalizer: (text) => text }),
    ).toBeTruthy();
    const lengthwise = within(card('lengthwise'));
    expect(lengthwise.getByText('Druckmass: 51.0 × 70.0 cm (Länge × Breite)')).toBeTruthy();
    expect(lengthwise.getByText('Faktoren: horizontal +0.00 % · vertikal +2.00 %')).toBeTruthy();
    expect(lengthwise.getByText('≈ 51.0 cm Vorschub · 70 % Breitennutzung')).toBeTruthy();
    expect(within(card('crosswise')).getByText('Faktoren: horizontal +2.00 % · vertikal +0.00 %')).toBeTruthy();
    expect(card('lengthwise').getAttribute('aria-pressed')).toBe('true');
    expect(lengthwise.getByTestId('recommended-badge').getAttribute('title')).toBe('Geringerer Rollenverbrauch');

    fireEvent.click(card('crosswise'));
    expect(card('crosswise').getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(screen.getByRole('checkbox'));
    startExport();
    expect(props.onCommit).toHaveBeenCalledWith({ orientations: ['crosswise'], persist: true });
  });

  it('a card too wide for the roll cannot be chosen and carries no badge', () => {
    const recommendation = recommendOrientation({ printWidthMm: 700, printHeightMm: 500 }, profile, 600);
    const { props } = open({ rollWidthLimitMm: 600, recommendation });
    expect(card('lengthwise').disabled).toBe(true);
    expect(within(card('lengthwise')).queryByTestId('recommended-badge')).toBeNull();
    expect(within(card('lengthwise')).getByText('⚠ Übersteigt deine übliche Rollenbreite')).toBeTruthy();
    expect(within(card('crosswise')).getByTestId('recommended-badge')).toBeTruthy();
    // The first choice follows the recommendation.
    expect(card('crosswise').getAttribute('aria-pressed')).toBe('true');
    startExport();
    expect(props.onCommit).toHaveBeenCalledWith({ orientations: ['crosswise'], persist: false });
  });

  it('too wide either way says so on both cards', () => {
    open({
      rollWidthLimitMm: 400,
      recommendation: recommendOrientation({ printWidthMm: 700, printHeightMm: 500 }, profile, 400),
    });
    expect(screen.getAllByText('⚠ Bild passt in keiner Orientierung auf die Rolle')).toHaveLength(2);
    expect(screen.queryByTestId('recommended-badge')).toBeNull();
  });

  it.each([
    // factor length, factor width, subtitle's percentages, lengthwise card's, crosswise card's
    [
      'growing',
      1.0125,
      1.004,
      'Länge +1.25 % · Breite +0.40 %',
      'horizontal +0.40 % · vertikal +1.25 %',
      'horizontal +1.25 % · vertikal +0.40 %',
    ],
    [
      'shrinking',
      500 / 505,
      0.996,
      'Länge -0.99 % · Breite -0.40 %',
      'horizontal -0.40 % · vertikal -0.99 %',
      'horizontal -0.99 % · vertikal -0.40 %',
    ],
    [
      'unchanged',
      1,
      1,
      'Länge +0.00 % · Breite +0.00 %',
      'horizontal +0.00 % · vertikal +0.00 %',
      'horizontal +0.00 % · vertikal +0.00 %',
    ],
    [
      'mixed',
      0.98,
      1.01,
      'Länge -2.00 % · Breite +1.00 %',
      'horizontal +1.00 % · vertikal -2.00 %',
      'horizontal -2.00 % · vertikal +1.00 %',
    ],
  ])(
    'a %s profile shows each percentage with its own sign',
    (_, factorLength, factorWidth, subtitle, lengthwise, crosswise) => {
      open({ profile: { ...profile, factorLength, factorWidth } });
      expect(screen.getByText(`Profil: Canvas matt  ·  ${subtitle}`, { normalizer: (text) => text })).toBeTruthy();
      expect(within(card('lengthwise')).getByText(`Faktoren: ${lengthwise}`)).toBeTruthy();
      expect(within(card('crosswise')).getByText(`Faktoren: ${crosswise}`)).toBeTruthy();
    },
  );

  it('without a roll width the use of the width is a dash', () => {
    open({ rollWidthLimitMm: null });
    expect(within(card('lengthwise')).getByText('≈ 51.0 cm Vorschub · – % Breitennutzung')).toBeTruthy();
    expect(within(screen.getByTestId('roll-width')).getByText('—')).toBeTruthy();
  });

  it.each([
    ['Escape', () => fireEvent.keyDown(window, { key: 'Escape' })],
    ['the close button', () => fireEvent.click(screen.getByText('Schliessen'))],
    ['the cancel button', () => fireEvent.click(screen.getByText('Abbrechen'))],
    [
      'a click on the backdrop',
      () => {
        const backdrop = screen.getByTestId('orientation-backdrop');
        fireEvent.mouseDown(backdrop);
        fireEvent.click(backdrop);
      },
    ],
  ])('%s cancels', (_, act) => {
    const { props } = open();
    act();
    expect(props.onCancel).toHaveBeenCalledTimes(1);
    expect(props.onCommit).not.toHaveBeenCalled();
  });

  it('a press inside the panel released on the backdrop does not cancel', () => {
    const { props } = open();
    fireEvent.mouseDown(screen.getByRole('dialog'));
    fireEvent.click(screen.getByTestId('orientation-backdrop'));
    expect(props.onCancel).not.toHaveBeenCalled();
  });

  it('shows nothing while closed', () => {
    open({ open: false });
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});

describe('roll width override', () => {
  it.each([
    ['1200', { value: 1200 }],
    ['200', { value: 200 }],
    ['2500', { value: 2500 }],
    ['', { value: null }],
    ['  ', { value: null }],
    ['150', null],
    ['3000', null],
    ['abc', null],
    ['Infinity', null],
  ])('%o gives %o', (text, parsed) => {
    expect(parseRollWidthOverride(text)).toEqual(parsed);
  });

  const edit = (text: string) => {
    fireEvent.click(screen.getByText('ändern'));
    fireEvent.change(screen.getByRole('spinbutton'), { target: { value: text } });
    fireEvent.click(screen.getByLabelText('✓'));
  };

  it('reports a width in range, ignores one outside and clears with an empty field', () => {
    const { props } = open();
    edit('150');
    edit('3000');
    expect(props.onRollWidthOverride).not.toHaveBeenCalled();
    expect(screen.queryByRole('spinbutton')).toBeNull();
    edit('1200');
    edit('');
    expect(props.onRollWidthOverride).toHaveBeenNthCalledWith(1, 1200);
    expect(props.onRollWidthOverride).toHaveBeenNthCalledWith(2, null);
  });

  it('editing starts from the current width; ✕ drops the text', () => {
    const { props } = open();
    fireEvent.click(screen.getByText('ändern'));
    expect((screen.getByRole('spinbutton') as HTMLInputElement).value).toBe('1000');
    fireEvent.click(screen.getByLabelText('✕'));
    expect(screen.queryByRole('spinbutton')).toBeNull();
    expect(props.onRollWidthOverride).not.toHaveBeenCalled();
  });
});

describe('batch', () => {
  const images = [
    { printWidthMm: 500, printHeightMm: 800 },
    { printWidthMm: 500, printHeightMm: 800 },
    { printWidthMm: 1200, printHeightMm: 600 },
  ];
  const batchProps = (patch: Partial<PrintOrientationDialogProps> = {}): Partial<PrintOrientationDialogProps> => ({
    printWidthMm: 500,
    printHeightMm: 800,
    batch: { index: 1, total: 3, fileName: 'a.jpg', thumbnailUrl: null },
    batchImages: images,
    batchThumbnails: [null, null, null],
    initialOrientations: ['lengthwise', 'lengthwise', 'crosswise'],
    initialFocusedIndex: 0,
    ...patch,
  });

  it('steps through the images, wrapping, and never offers to remember a default', () => {
    const { props } = open(batchProps());
    expect(screen.getByTestId('batch-counter').textContent).toBe('Bild 1/3');
    expect(screen.queryByRole('checkbox')).toBeNull();
    fireEvent.click(screen.getByLabelText('Previous image'));
    expect(props.onFocusedIndexChange).toHaveBeenLastCalledWith(2);
    // Image 3 is 1200 mm wide: only crosswise fits the 1000 mm roll.
    expect(card('lengthwise').disabled).toBe(true);
    fireEvent.click(screen.getByLabelText('Next image'));
    expect(props.onFocusedIndexChange).toHaveBeenLastCalledWith(0);
    fireEvent.click(card('crosswise'));
    startExport();
    expect(props.onCommit).toHaveBeenCalledWith({
      orientations: ['crosswise', 'lengthwise', 'crosswise'],
      persist: false,
    });
  });

  it('applies the focused image’s orientation to all', () => {
    const { props } = open(batchProps());
    fireEvent.click(screen.getByText('Für alle Bilder übernehmen'));
    startExport();
    expect(props.onCommit).toHaveBeenCalledWith({
      orientations: ['lengthwise', 'lengthwise', 'lengthwise'],
      persist: false,
    });
  });

  it('shows the roll plan; a click on an image that can turn focuses and turns it', () => {
    const { props } = open(batchProps());
    expect(screen.getByRole('img', { name: 'Vorschau der Rollenbelegung mit allen Batch-Bildern' })).toBeTruthy();
    expect(screen.getByRole('dialog').style.width).toBe('920px');
    // Image 3 fits only crosswise: it cannot turn.
    expect(screen.getByTestId('roll-plan-image-2').getAttribute('data-turnable')).toBe('false');
    fireEvent.click(screen.getByTestId('roll-plan-image-2'));
    fireEvent.click(screen.getByTestId('roll-plan-image-1'));
    expect(props.onFocusedIndexChange).toHaveBeenCalledTimes(1);
    expect(props.onFocusedIndexChange).toHaveBeenLastCalledWith(1);
    startExport();
    expect(props.onCommit).toHaveBeenCalledWith({
      orientations: ['lengthwise', 'crosswise', 'crosswise'],
      persist: false,
    });
  });

  it('without a roll width there is no plan and the panel is narrow', () => {
    open(batchProps({ rollWidthLimitMm: null }));
    expect(screen.queryByRole('img', { name: 'Vorschau der Rollenbelegung mit allen Batch-Bildern' })).toBeNull();
    expect(screen.getByRole('dialog').style.width).toBe('640px');
  });

  it('new first choices reset the choices; another image ends editing the roll width', () => {
    const { props, view } = open(batchProps());
    fireEvent.click(card('crosswise'));
    fireEvent.click(screen.getByText('ändern'));
    // The same first choices (the same list), another image.
    const next = { ...props, batch: { index: 2, total: 3, fileName: 'b.jpg', thumbnailUrl: null } };
    view.rerender(<PrintOrientationDialog {...next} />);
    expect(screen.queryByRole('spinbutton')).toBeNull();
    expect(screen.getByTestId('batch-file').textContent).toBe('b.jpg');
    expect(card('crosswise').getAttribute('aria-pressed')).toBe('true');
    view.rerender(<PrintOrientationDialog {...next} initialOrientations={['lengthwise', 'lengthwise', 'crosswise']} />);
    expect(card('lengthwise').getAttribute('aria-pressed')).toBe('true');
  });
});

describe('roll plan drawing', () => {
  const images = [
    { printWidthMm: 600, printHeightMm: 400 },
    { printWidthMm: 300, printHeightMm: 200 },
    { printWidthMm: 500, printHeightMm: 300 },
  ];

  it('places strips along the feed and the widest image first in each', () => {
    const plan = evaluateBatchPlan(images, ['lengthwise', 'lengthwise', 'lengthwise'], profile, 1000);
    const layout = rollPlanLayout(plan, 1000);
    expect(layout.scale).toBeCloseTo(0.216, 9);
    expect(plan.strips.map((s) => s.imageIndices)).toEqual([[0, 1], [2]]);
    expect(layout.stripTops[0]).toBe(12);
    expect(layout.stripTops[1]).toBeCloseTo(12 + 408 * 0.216, 9);
    const [first, second] = layout.images;
    expect([first.index, first.x, second.index]).toEqual([0, 12, 1]);
    expect(second.x).toBeCloseTo(12 + 600 * 0.216, 9);
    expect(second.height).toBeCloseTo(204 * 0.216, 9);
  });

  it('a tiny plan is still drawn 80 px long', () => {
    const plan = evaluateBatchPlan([{ printWidthMm: 10, printHeightMm: 10 }], ['lengthwise'], profile, 2000);
    render(
      <RollPlanView
        plan={plan}
        currentIndex={0}
        rollWidthMm={2000}
        thumbnails={[]}
        hoveredIdx={null}
        orientations={['lengthwise']}
        onHoverChange={() => {}}
        toDisplay={(mm) => mm / 10}
        unitLabel="cm"
      />,
    );
    expect(screen.getByRole('img').getAttribute('viewBox')).toBe('0 0 240 104');
    expect(screen.getByText('Rolle: 200.0 cm breit · Material: 1.0 cm')).toBeTruthy();
    expect(screen.getByText('Belegung wie sie nach deiner Wahl gedruckt wird.')).toBeTruthy();
  });

  it('hovering an image that can turn shows the turning arrow', () => {
    const plan = evaluateBatchPlan(images, ['lengthwise', 'lengthwise', 'lengthwise'], profile, 1000);
    const onHoverChange = vi.fn();
    const view = (hoveredIdx: number | null) => (
      <RollPlanView
        plan={plan}
        currentIndex={0}
        rollWidthMm={1000}
        thumbnails={[]}
        hoveredIdx={hoveredIdx}
        orientations={['lengthwise', 'lengthwise', 'lengthwise']}
        onHoverChange={onHoverChange}
        toDisplay={(mm) => mm / 10}
        unitLabel="cm"
        onJumpToImage={() => {}}
      />
    );
    const { rerender } = render(view(null));
    fireEvent.mouseEnter(screen.getByTestId('roll-plan-image-0'));
    expect(onHoverChange).toHaveBeenCalledWith(0);
    expect(screen.queryByTestId('turn-arrow')).toBeNull();
    rerender(view(0));
    expect(within(screen.getByTestId('roll-plan-image-0')).getByTestId('turn-arrow')).toBeTruthy();
    expect(screen.getByText(/Klick dreht das Bild/)).toBeTruthy();
  });
});

describe('orientation preview', () => {
  it.each([
    ['fits, wide', 1400, 500, false, 2000, { width: 138, height: 138 / 2.8, overflowing: false }],
    [
      'fits, tall: the height is capped',
      500,
      700,
      false,
      1000,
      { width: 77 * (5 / 7), height: 77, overflowing: false },
    ],
    [
      'turned: the aspect is taken the other way',
      700,
      500,
      true,
      1000,
      { width: 77 * (5 / 7), height: 77, overflowing: false },
    ],
    [
      'wider than the roll: drawn to the roll scale',
      1200,
      300,
      false,
      1000,
      { width: 1200 * 0.156, height: 300 * 0.156, overflowing: true },
    ],
    ['no roll width', 1200, 300, false, null, { width: 138, height: 34.5, overflowing: false }],
  ])('%s', (_, w, h, rotated, roll, expected) => {
    const rect = previewRect(w, h, rotated, roll);
    expect(rect.width).toBeCloseTo(expected.width, 9);
    expect(rect.height).toBeCloseTo(expected.height, 9);
    expect(rect.overflowing).toBe(expected.overflowing);
    expect(rect.x).toBeCloseTo(22 + (156 - rect.width) / 2, 9);
  });
});
