// Shape checks for records that come back from storage the core keeps without reading them.

import type { WrapMethod } from './types';

const PLAIN_WRAPS = new Set(['mirror', 'stretch', 'averageColor', 'imageWrap']);

/** A wrap method the core accepts; anything else would make every later settings save fail. */
export function isWrapMethod(value: unknown): value is WrapMethod {
  if (typeof value !== 'object' || value === null) return false;
  const { type, color } = value as { type?: unknown; color?: unknown };
  if (type === 'solidColor') return typeof color === 'string';
  return typeof type === 'string' && PLAIN_WRAPS.has(type);
}
