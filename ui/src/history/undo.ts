// The one undo history. An edit is `record(label, fn)`: the undoable parts of the stores are
// captured before `fn`, and one entry is pushed only if `fn` changed something. A pointer gesture
// (crop drag, frame move, resize, rotate) is `begin(label)` on press and `commit()` on release or
// `cancel()` on Escape: one entry for the whole gesture. Recorded edits of one control that
// follow each other within 400 ms (typing, sliders, held keys) share one entry; an edit of
// another control is a step of its own however quick (a width typed and a wrap clicked straight
// away are two steps). Each image of the strip keeps its own history, so an undo never writes
// one image's settings onto another.
//
// An entry keeps only what its step changed, and undo puts back only that: what changed between
// by other means (a mode's wrap method, the grid toggled from the menu, the print-direction
// default, the collage edited in its own history) stays as it is. What the core computes later
// from a step (the panels' arrangement after a layout edit) joins that step through `amend`.

import { create } from 'zustand';
import { collageUndoable, type CollageUndoPart } from '../stores/collageStore';
import { jobUndoable } from '../stores/jobStore';
import type { JobSettings } from '../settings/jobSettings';

export const UNDO_LIMIT = 50;
export const MERGE_WINDOW_MS = 400;

interface Snapshot {
  job: JobSettings;
  collage: CollageUndoPart;
}

/**
 * Where a value lies in a snapshot: the part, its member, and for a member that is a record of
 * settings (the canvas, the markers…) the field. Crop and logo are taken as a whole.
 */
type Path = readonly [part: keyof Snapshot, member: string, field?: string];

/** The value a step found at a path. */
interface Change {
  path: Path;
  value: unknown;
}

/** Names the step an edit made, for what follows from it later (see `amend`). */
export type StepId = number;

export interface HistoryEntry {
  id: StepId;
  label: string;
  /** What the step changed, as it was on the other side of the step. */
  changes: readonly Change[];
}

interface Stacks {
  undo: HistoryEntry[];
  redo: HistoryEntry[];
}

export interface UndoState {
  canUndo: boolean;
  canRedo: boolean;
  /** Label of the step an undo would take back, empty when none. */
  undoLabel: string;
  redoLabel: string;
}

/** What the menu and buttons show of the history. */
export const useUndoState = create<UndoState>()(() => ({
  canUndo: false,
  canRedo: false,
  undoLabel: '',
  redoLabel: '',
}));

const histories = new Map<string, Stacks>();
let scope = '';
let lastRecorded = -Infinity;
// The entry the next quick edit may be folded into; any other top of the stack takes none.
let lastEntry: HistoryEntry | null = null;
// The control the last recorded edit came from: only another edit of it is folded in.
let lastControl = '';
let gesture: { id: StepId; label: string; before: Snapshot } | null = null;
let nextId = 1;

// Members whose value is one thing, not a record of separate settings.
const WHOLE = new Set(['crop', 'selectedLogoProfile']);

function capture(): Snapshot {
  return { job: jobUndoable.capture(), collage: collageUndoable.capture() };
}

const isRecord = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v) && !(v instanceof Set);

function read(snapshot: Snapshot, [part, member, field]: Path): unknown {
  const value = (snapshot[part] as unknown as Record<string, unknown>)[member];
  return field === undefined ? value : (value as Record<string, unknown>)[field];
}

/** The values before, at each path where `after` differs from `before`. */
function changesBetween(before: Snapshot, after: Snapshot): Change[] {
  const changes: Change[] = [];
  for (const part of ['job', 'collage'] as const) {
    const b = before[part] as unknown as Record<string, unknown>;
    const a = after[part] as unknown as Record<string, unknown>;
    for (const member of new Set([...Object.keys(b), ...Object.keys(a)])) {
      const bv = b[member];
      const av = a[member];
      if (sameData(bv, av)) continue;
      if (!WHOLE.has(member) && isRecord(bv) && isRecord(av)) {
        for (const field of new Set([...Object.keys(bv), ...Object.keys(av)])) {
          if (!sameData(bv[field], av[field])) changes.push({ path: [part, member, field], value: bv[field] });
        }
      } else {
        changes.push({ path: [part, member], value: bv });
      }
    }
  }
  return changes;
}

/** The snapshot with the changes' values written in, each record replaced by a new one. */
function patched(snapshot: Snapshot, changes: readonly Change[]): Snapshot {
  const next = {
    job: { ...snapshot.job } as unknown as Record<string, unknown>,
    collage: { ...snapshot.collage } as unknown as Record<string, unknown>,
  };
  for (const { path, value } of changes) {
    const [part, member, field] = path;
    if (field === undefined) {
      next[part][member] = value;
    } else {
      // A field that was absent is left out again, not set to undefined.
      const fields = next[part][member] as Record<string, unknown>;
      const { [field]: _old, ...rest } = fields;
      next[part][member] = value === undefined ? rest : { ...fields, [field]: value };
    }
  }
  return { job: next.job as unknown as JobSettings, collage: next.collage as unknown as CollageUndoPart };
}

/** Writes the changes' values into the stores. */
function apply(changes: readonly Change[]): void {
  const next = patched(capture(), changes);
  if (changes.some((c) => c.path[0] === 'job')) jobUndoable.restore(next.job);
  if (changes.some((c) => c.path[0] === 'collage')) collageUndoable.restore(next.collage);
}

const key = (path: Path) => path.join('\u0000');

function stacks(): Stacks {
  let s = histories.get(scope);
  if (!s) {
    s = { undo: [], redo: [] };
    histories.set(scope, s);
  }
  return s;
}

function publish(): void {
  const { undo, redo } = stacks();
  useUndoState.setState({
    canUndo: undo.length > 0,
    canRedo: redo.length > 0,
    undoLabel: undo.at(-1)?.label ?? '',
    redoLabel: redo.at(-1)?.label ?? '',
  });
}

/** The changes a step has not made itself yet, to be added to it as they were before. */
function notYetIn(entry: HistoryEntry, changes: readonly Change[]): Change[] {
  const known = new Set(entry.changes.map((c) => key(c.path)));
  return changes.filter((c) => !known.has(key(c.path)));
}

function push(entry: HistoryEntry): void {
  const s = stacks();
  s.undo = [...s.undo, entry].slice(-UNDO_LIMIT);
  s.redo = [];
  publish();
}

/**
 * Which control an edit came from: its action, what it changed, and what the caller adds where
 * one value holds the settings of several controls (`detail`, e.g. the frame and the field of a
 * collage item).
 */
function controlOf(label: string, detail: string, changes: readonly Change[]): string {
  return [label, detail, ...changes.map((c) => key(c.path)).sort()].join('\u0001');
}

/**
 * Runs an edit and records the state before it as one undo step, when it changed anything. Answers
 * the step it made or joined (the open gesture, or the step it was folded into), null when nothing
 * changed. `detail` tells controls apart that change the same value (see `controlOf`).
 */
export function record(label: string, fn: () => void, detail = ''): StepId | null {
  if (gesture) {
    fn();
    return gesture.id;
  }
  const before = capture();
  fn();
  const changes = changesBetween(before, capture());
  if (changes.length === 0) return null;
  const now = Date.now();
  const s = stacks();
  const control = controlOf(label, detail, changes);
  if (now - lastRecorded < MERGE_WINDOW_MS && lastEntry && s.undo.at(-1) === lastEntry && control === lastControl) {
    // Folded into the step before, which holds the same values as they were before the first
    // edit. The redo steps no longer fit what is shown.
    s.redo = [];
    publish();
    return lastEntry.id;
  }
  lastRecorded = now;
  lastControl = control;
  lastEntry = { id: nextId++, label, changes };
  push(lastEntry);
  return lastEntry.id;
}

/**
 * Runs `fn`, which brings in what step `id` set off and the core answered later (the arrangement
 * of a changed layout), as part of that step: what `fn` changes that the step had not changed
 * itself is added to it as it was before, so undoing the step takes it back too and redoing it
 * brings it again. With the step no longer in the undo history (undone, or another image's)
 * `fn` runs as no step.
 */
export function amend(id: StepId | null, fn: () => void): void {
  const s = stacks();
  const at = id === null || gesture?.id === id ? -1 : s.undo.findIndex((e) => e.id === id);
  if (at < 0) {
    fn();
    return;
  }
  const before = capture();
  fn();
  const changes = changesBetween(before, capture());
  const entry = s.undo[at];
  const added = notYetIn(entry, changes);
  if (added.length === 0) return;
  const amended = { ...entry, changes: [...entry.changes, ...added] };
  s.undo = s.undo.map((e, k) => (k === at ? amended : e));
  if (lastEntry === entry) lastEntry = amended;
  // A gesture under way started from the state the step had then: it must not take this back.
  if (gesture) {
    const now = capture();
    gesture.before = patched(
      gesture.before,
      added.map(({ path }) => ({ path, value: read(now, path) })),
    );
  }
}

/** Starts a gesture; its changes become one step at `commit`. */
export function begin(label: string): void {
  commit();
  gesture = { id: nextId++, label, before: capture() };
}

export function commit(): void {
  if (!gesture) return;
  const { id, label, before } = gesture;
  gesture = null;
  const changes = changesBetween(before, capture());
  if (changes.length === 0) return;
  // The next typed edit is a step of its own, not folded into the gesture.
  lastEntry = null;
  push({ id, label, changes });
}

/** Ends a gesture and puts back what it changed. */
export function cancel(): void {
  if (!gesture) return;
  const { before } = gesture;
  gesture = null;
  const changes = changesBetween(before, capture());
  if (changes.length > 0) apply(changes);
}

function step(from: 'undo' | 'redo'): void {
  commit();
  const s = stacks();
  const entry = s[from].at(-1);
  if (!entry) return;
  const now = capture();
  const current: HistoryEntry = {
    id: entry.id,
    label: entry.label,
    changes: entry.changes.map(({ path }) => ({ path, value: read(now, path) })),
  };
  apply(entry.changes);
  const to = from === 'undo' ? 'redo' : 'undo';
  s[from] = s[from].slice(0, -1);
  s[to] = [...s[to], current];
  // An edit after an undo or redo is a step of its own.
  lastEntry = null;
  publish();
}

export function undo(): void {
  step('undo');
}

export function redo(): void {
  step('redo');
}

/** Continues with the history of another image (or of no image), leaving the current one kept. */
export function switchHistory(nextScope: string | null): void {
  commit();
  scope = nextScope ?? '';
  lastEntry = null;
  publish();
}

/** Drops the history of an image that left the strip. */
export function forgetHistory(oldScope: string): void {
  histories.delete(oldScope);
  if (oldScope === scope) {
    lastEntry = null;
    publish();
  }
}

/**
 * Rewrites what every kept step (and a gesture under way) holds of the collage, so that no undo or
 * redo brings back what has left the page since: a picture of an image no longer in the strip.
 */
export function rewriteCollageHistory(rewrite: (part: Partial<CollageUndoPart>) => Partial<CollageUndoPart>): void {
  const rewritten = (changes: readonly Change[]): Change[] =>
    changes.map((change) => {
      const [part, member, field] = change.path;
      if (part !== 'collage' || field !== undefined) return change;
      const value = rewrite({ [member]: change.value } as Partial<CollageUndoPart>)[member as keyof CollageUndoPart];
      return value === change.value ? change : { path: change.path, value };
    });
  for (const s of histories.values()) {
    s.undo = s.undo.map((entry) => {
      const next = { ...entry, changes: rewritten(entry.changes) };
      if (entry === lastEntry) lastEntry = next;
      return next;
    });
    s.redo = s.redo.map((entry) => ({ ...entry, changes: rewritten(entry.changes) }));
  }
  if (gesture)
    gesture.before = { ...gesture.before, collage: { ...gesture.before.collage, ...rewrite(gesture.before.collage) } };
}

export function clearHistory(): void {
  histories.clear();
  gesture = null;
  scope = '';
  lastRecorded = -Infinity;
  lastEntry = null;
  publish();
}

/** Entries of the current history, oldest first (for tests and the menu). */
export function historyEntries(): { undo: readonly HistoryEntry[]; redo: readonly HistoryEntry[] } {
  const { undo, redo } = stacks();
  return { undo, redo };
}

/** Structural equality of plain records (no Maps, no cycles). */
function sameData(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  if (a instanceof Set || b instanceof Set) {
    if (!(a instanceof Set && b instanceof Set) || a.size !== b.size) return false;
    for (const v of a) if (!b.has(v)) return false;
    return true;
  }
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  // A member set to undefined counts as absent, as it does in the records sent to the core.
  const ra = a as Record<string, unknown>;
  const rb = b as Record<string, unknown>;
  const ka = Object.keys(ra).filter((k) => ra[k] !== undefined);
  const kb = Object.keys(rb).filter((k) => rb[k] !== undefined);
  return ka.length === kb.length && ka.every((k) => sameData(ra[k], rb[k]));
}
