// The stores are leaves: state and plain setters. A store that imported another store, the
// history, an action, a reaction or the command layer (or the bridge beneath it) would bring back
// the import circles that made every change reach everywhere; work across stores belongs in actions/.
import { describe, expect, it } from 'vitest';

const sources = import.meta.glob(['./*.ts', '!./*.test.ts'], {
  query: '?raw',
  import: 'default',
  eager: true,
}) as Record<string, string>;

const FORBIDDEN = [
  /^\.\//,
  /^\.\.\/(history|actions|reactions|shell|components|bridge)\//,
  /^\.\.\/core\/(commands|request|platform)$/,
];

function importsOf(source: string): string[] {
  const found = [
    ...source.matchAll(/(?:import|export)\s[^'"]*?from\s*['"]([^'"]+)['"]|import\(\s*['"]([^'"]+)['"]\s*\)/g),
  ];
  return found.map((m) => m[1] ?? m[2]);
}

describe('stores', () => {
  it('are all seen by this test', () => {
    expect(Object.keys(sources)).toEqual(
      expect.arrayContaining(['./jobStore.ts', './filmstripStore.ts', './collageStore.ts']),
    );
  });

  it.each(Object.entries(sources))(
    '%s imports no other store, history, action, reaction or command',
    (_file, source) => {
      expect(importsOf(source).filter((path) => FORBIDDEN.some((rule) => rule.test(path)))).toEqual([]);
    },
  );

  it('the import check sees every form of import', () => {
    const sample = [
      "import { a } from './jobStore';",
      "import type { B } from '../history/undo';",
      "export { c } from '../actions/x';",
      "const m = import('../reactions/y');",
      "import { create } from 'zustand';",
    ].join('\n');
    expect(importsOf(sample)).toEqual(['./jobStore', '../history/undo', '../actions/x', '../reactions/y', 'zustand']);
  });
});
