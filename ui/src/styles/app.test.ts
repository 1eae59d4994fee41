import { describe, expect, it } from 'vitest';
import { readFileSync } from 'node:fs';

// Read as text (from the page folder, where the tests run): style sheet imports arrive empty.
const css = readFileSync('src/styles/app.css', 'utf8');

// variable: [dark, light]
const THEME: Record<string, [string, string]> = {
  'bg-deep': ['#1c1e26', '#ebedf2'],
  'bg-base': ['#232530', '#f3f4f7'],
  'bg-raised': ['#2a2d3a', '#ffffff'],
  'bg-surface': ['#323545', '#e8eaef'],
  'bg-hover': ['#3a3d4f', '#dcdfe6'],
  'bg-input': ['#272a36', '#ffffff'],
  border: ['#353849', '#cdd1da'],
  'border-subtle': ['#2e3140', '#dfe2e8'],
  'text-primary': ['#ecedf1', '#161820'],
  'text-secondary': ['#a4a9bc', '#454a5e'],
  'text-muted': ['#7c8198', '#6e7389'],
  accent: ['#c49a5c', '#a17a3a'],
  'accent-hover': ['#d4a96b', '#b8913f'],
  'accent-subtle': ['rgba(196, 154, 92, 0.12)', 'rgba(161, 122, 58, 0.1)'],
  'accent-text': ['#1a1a1a', '#ffffff'],
  blue: ['#5b9cf5', '#3574d4'],
  green: ['#5ec26a', '#3a9e48'],
  yellow: ['#e0a842', '#c28e20'],
  red: ['#e55b5b', '#d04343'],
};

function variables(block: string): Record<string, string> {
  return Object.fromEntries([...block.matchAll(/--tvq-([\w-]+):\s*([^;]+);/g)].map((m) => [m[1], m[2].trim()]));
}

const blockOf = (selector: string) => {
  const start = css.indexOf(`${selector} {`);
  return css.slice(start, css.indexOf('}', start));
};

describe('style sheet', () => {
  it('holds every theme variable with its dark and light value', () => {
    const dark = variables(blockOf(':root'));
    const light = variables(blockOf("[data-theme='light']"));
    expect(Object.keys(dark).sort()).toEqual(Object.keys(THEME).sort());
    expect(Object.keys(light).sort()).toEqual(Object.keys(THEME).sort());
    for (const [name, [d, l]] of Object.entries(THEME)) {
      expect(dark[name], name).toBe(d);
      expect(light[name], name).toBe(l);
    }
  });

  it('defines the own classes and animations', () => {
    for (const rule of ['.tvq-scrollbar', '.tvq-focus', '.tvq-grain::after', '.tvq-dropzone-active']) {
      expect(css).toContain(`${rule} {`);
    }
    for (const keyframes of ['dropzone-pulse', 'spin', 'pulse']) expect(css).toContain(`@keyframes ${keyframes} {`);
    expect(blockOf(':root')).toContain('font-size: 13px');
  });
});
