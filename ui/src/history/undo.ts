// The one undo history. An edit is `record(label, fn)`: the undoable parts of the stores are
// captured before `fn`, and one entry is pushed only if `fn` changed something. A pointer gesture
// (crop drag, frame move, resize, rotate) is `begin(label)` on press and `commit()` on release or
// `cancel()` on Escape: one entry for the whole gesture. Recorded edits that follow each other
// within 400 ms (typing, sliders, held keys) share one entry. Each image of the strip keeps its
// own history, so an undo never writes one image's settings onto another.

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

export interface HistoryEntry {
  label: string;
  snapshot: Snapshot;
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
let gesture: HistoryEntry | null = null;

function capture(): Snapshot {
  return { job: jobUndoable.capture(), collage: collageUndoable.capture() };
}

function restore(snapshot: Snapshot): void {
  jobUndoable.restore(snapshot.job);
  collageUndoable.restore(snapshot.collage);
}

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

function push(entry: HistoryEntry): void {
  const s = stacks();
  s.undo = [...s.undo, entry].slice(-UNDO_LIMIT);
  s.redo = [];
  publish();
}

/** Runs an edit and records the state before it as one undo step, when it changed anything. */
export function record(label: string, fn: () => void): void {
  if (gesture) {
    fn();
    return;
  }
  const before = capture();
  fn();
  if (sameData(before, capture())) return;
  const now = Date.now();
  if (now - lastRecorded < MERGE_WINDOW_MS) {
    // Folded into the step before; the redo steps no longer fit what is shown.
    stacks().redo = [];
    publish();
    return;
  }
  lastRecorded = now;
  push({ label, snapshot: before });
}

/** Starts a gesture; its changes become one step at `commit`. */
export function begin(label: string): void {
  commit();
  gesture = { label, snapshot: capture() };
}

export function commit(): void {
  if (!gesture) return;
  const entry = gesture;
  gesture = null;
  if (sameData(entry.snapshot, capture())) return;
  // The next typed edit is a step of its own, not folded into the gesture.
  lastRecorded = -Infinity;
  push(entry);
}

/** Ends a gesture and puts back what it changed. */
export function cancel(): void {
  if (!gesture) return;
  const entry = gesture;
  gesture = null;
  if (!sameData(entry.snapshot, capture())) restore(entry.snapshot);
}

function step(from: 'undo' | 'redo'): void {
  commit();
  const s = stacks();
  const entry = s[from].at(-1);
  if (!entry) return;
  const current: HistoryEntry = { label: entry.label, snapshot: capture() };
  restore(entry.snapshot);
  const to = from === 'undo' ? 'redo' : 'undo';
  s[from] = s[from].slice(0, -1);
  s[to] = [...s[to], current];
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
  lastRecorded = -Infinity;
  publish();
}

/** Drops the history of an image that left the strip. */
export function forgetHistory(oldScope: string): void {
  histories.delete(oldScope);
  if (oldScope === scope) publish();
}

export function clearHistory(): void {
  histories.clear();
  gesture = null;
  scope = '';
  lastRecorded = -Infinity;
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
