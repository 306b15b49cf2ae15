// The user's presets kept on this device: at most 50 per product, newest first.

export interface Preset {
  id: string;
  product: string;
  name: string;
  params: Record<string, unknown>;
  createdAt: string;
}

export const PRESETS_PER_PRODUCT = 50;
export const PRESET_NAME_MAX = 60;
export const EDITOR_PRODUCTS = ['hinge-box', 'letters', 'parametric'];

export const presetsKey = (product: string): string =>
  EDITOR_PRODUCTS.includes(product) ? 'corvane-my-presets' : 'corvane-my-generator-presets';

export function cleanPresetName(name: string): string {
  const cleaned = name.replace(/\s+/g, ' ').trim().slice(0, PRESET_NAME_MAX);
  return cleaned === '' ? 'My preset' : cleaned;
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

// Entries that are not whole presets are left out on read.
export function readPresets(stored: unknown, knownProducts: readonly string[]): Preset[] {
  if (!Array.isArray(stored)) return [];
  return stored.filter((p): p is Preset =>
    isObject(p) && typeof p.id === 'string' && typeof p.product === 'string' && knownProducts.includes(p.product) &&
    typeof p.name === 'string' && isObject(p.params)).map((p) => ({ ...p, createdAt: String(p.createdAt ?? '') }));
}

// Adds the preset at the front (replacing one with its id) and drops the product's oldest above 50.
export function withPreset(list: readonly Preset[], preset: Preset): Preset[] {
  const next = [preset, ...list.filter((p) => p.id !== preset.id)];
  let seen = 0;
  return next.filter((p) => p.product !== preset.product || ++seen <= PRESETS_PER_PRODUCT);
}

export const renamePreset = (list: readonly Preset[], id: string, name: string): Preset[] =>
  list.map((p) => (p.id === id ? { ...p, name: cleanPresetName(name) } : p));

export const withoutPreset = (list: readonly Preset[], id: string): Preset[] => list.filter((p) => p.id !== id);

export function makePreset(product: string, name: string, params: Record<string, unknown>, id: string, now: Date): Preset {
  return { id, product, name: cleanPresetName(name), params: structuredClone(params), createdAt: now.toISOString() };
}

export const savedMessage = (name: string): string => `Saved “${name}” on this device`;
