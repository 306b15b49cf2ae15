// Plain helpers over parameter records: values at dotted paths, partial records for one change,
// merging changes, and the keys a panel's reset returns to the defaults.
import type { PanelSpec, Params } from './engine';

const isPlainObject = (value: unknown): value is Params => typeof value === 'object' && value !== null && !Array.isArray(value);

// The value at "fit.mode" (or at a plain key).
export function valueAt(record: Params, path: string): unknown {
  let at: unknown = record;
  for (const key of path.split('.')) at = isPlainObject(at) ? at[key] : undefined;
  return at;
}

// A fresh value for a seed field: any step of its range other than the current value.
export function freshSeed(min: number, max: number, step: number, current: number, draw: () => number = Math.random): number {
  const count = Math.floor((max - min) / step + 1e-9) + 1;
  if (count <= 1) return min;
  const now = Math.round((current - min) / step);
  const onRange = Number.isFinite(now) && now >= 0 && now < count && Math.abs(min + now * step - current) < 1e-9;
  let index = Math.min(Math.floor(draw() * (onRange ? count - 1 : count)), count - 1);
  if (onRange && index >= now) index += 1;
  return Math.round((min + index * step) * 1000) / 1000;
}

// The partial record that sets one path: "fit.mode", "auto" → {fit: {mode: "auto"}}.
export function partialAt(path: string, value: unknown): Params {
  return path.split('.').reduceRight<unknown>((inner, key) => ({ [key]: inner }), value) as Params;
}

// Two changes in a row as one: objects merge key by key, anything else takes the later value.
export function mergeChanges(first: Params, later: Params): Params {
  const merged: Params = { ...first };
  for (const [key, value] of Object.entries(later))
    merged[key] = isPlainObject(value) && isPlainObject(merged[key]) ? mergeChanges(merged[key] as Params, value) : value;
  return merged;
}

// The panel's keys back to their defaults (a key the defaults leave out is removed, so the engine
// works it out again); one step for the history.
export function resetPanel(record: Params, defaults: Params, panel: PanelSpec): Params {
  const next = { ...record };
  const keys = new Set([...panel.fields.map((f) => f.key.split('.')[0]), ...(panel.resetKeys ?? [])]);
  for (const key of keys) {
    if (key in defaults) next[key] = defaults[key];
    else delete next[key];
  }
  return next;
}
