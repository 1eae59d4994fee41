// @vitest-environment jsdom
import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MenuEntry, MenuFrame } from './ContextMenu';

// jsdom lays out nothing: each menu frame reports the natural size given here, with a border
// of 1 px around its content, cut to its maximum height as a browser cuts it.
let natural = { width: 0, height: 0 };
const shown = (e: HTMLElement) => Math.min(natural.height, parseFloat(e.style.maxHeight) + 2 || Infinity);
const sizes: Record<string, (e: HTMLElement) => number> = {
  offsetWidth: () => natural.width,
  offsetHeight: (e) => shown(e),
  clientHeight: (e) => shown(e) - 2,
  scrollHeight: () => natural.height - 2,
};

beforeEach(() => {
  for (const [name, get] of Object.entries(sizes)) {
    vi.spyOn(HTMLElement.prototype, name as 'offsetWidth', 'get').mockImplementation(function (this: HTMLElement) {
      return this.getAttribute('role') === 'menu' ? get(this) : 0;
    });
  }
  Object.assign(window, { innerWidth: 1024, innerHeight: 700 });
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const menuAt = (x: number, y: number) =>
  render(
    <MenuFrame x={x} y={y} onClose={() => {}}>
      <MenuEntry label="Rahmen löschen" onChoose={() => {}} />
    </MenuFrame>,
  );

describe('a menu frame', () => {
  it.each([
    ['opens at the pointer where it has room', [300, 200], [200, 300], ['300px', '200px', '']],
    ['flips left and up in the corner', [1000, 650], [200, 300], ['800px', '350px', '']],
    // Taller than the window: from the top, cut to the window's height and scrolled.
    ['scrolls when taller than the window', [1000, 650], [200, 900], ['800px', '4px', '692px']],
  ] as const)('%s', (_what, [x, y], [width, height], [left, top, maxHeight]) => {
    natural = { width, height };
    menuAt(x, y);
    const menu = screen.getByRole('menu');
    expect([menu.style.left, menu.style.top, menu.style.maxHeight]).toEqual([left, top, maxHeight]);
    expect(menu.style.overflowY).toBe(maxHeight ? 'auto' : '');
    expect(menu.style.visibility).toBe('');
  });
});
