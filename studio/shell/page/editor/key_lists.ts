// Short per-product lists of keys kept on the device: locked fields, favourite and recently used
// presets. At most 60 keys of at most 80 characters each, no repeats, newest first.

export const MAX_KEYS = 60;
export const MAX_KEY_CHARS = 80;

export function readKeyList(stored: unknown): string[] {
  if (!Array.isArray(stored)) return [];
  const keys = stored.filter((key): key is string => typeof key === 'string' && key.length > 0 && key.length <= MAX_KEY_CHARS);
  return [...new Set(keys)].slice(0, MAX_KEYS);
}

// Adds the key first, or takes it out when it is there; a full list drops its oldest.
export function toggleKey(list: readonly string[], key: string): string[] {
  return list.includes(key) ? list.filter((k) => k !== key) : [key, ...list].slice(0, MAX_KEYS);
}

// The key moved (or added) to the front: a recently used list.
export function withRecent(list: readonly string[], key: string): string[] {
  if (key.length === 0 || key.length > MAX_KEY_CHARS) return [...list];
  return [key, ...list.filter((k) => k !== key)].slice(0, MAX_KEYS);
}

export const favouritesKey = (product: string) => `corvane-fav-${product}`;
export const recentKey = (product: string) => `corvane-recent-${product}`;
