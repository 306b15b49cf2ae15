// The shell's own records, kept in the studio store through the store commands. A write that cannot
// be made (too large, full or refused storage) answers the sentence to show; it is never reported as
// done. Every write that was made is announced with the window event "crv-local".
import type { Bridge, CommandError } from './bridge';

export const MAX_RECORD_CHARS = 4_000_000;

export type WriteResult = { ok: true } | { ok: false; message: string };

export interface RecordStore {
  get(key: string): Promise<unknown>;
  set(key: string, value: unknown): Promise<unknown>;
  remove(key: string): Promise<unknown>;
}

export function bridgeStore(bridge: Bridge): RecordStore {
  return {
    get: (key) => bridge.invoke('store_get', { key }),
    set: (key, value) => bridge.invoke('store_set', { key, value }),
    remove: (key) => bridge.invoke('store_remove', { key }),
  };
}

// A record that is missing or cannot be read answers the fallback.
export async function readRecord<T>(store: RecordStore, key: string, fallback: T): Promise<T> {
  try {
    const value = await store.get(key);
    return value === null || value === undefined ? fallback : (value as T);
  } catch {
    return fallback;
  }
}

export async function writeRecord(store: RecordStore, key: string, value: unknown, announce?: (key: string) => void): Promise<WriteResult> {
  if (JSON.stringify(value).length >= MAX_RECORD_CHARS)
    return { ok: false, message: 'This is too large to keep on this computer, so it was not saved.' };
  try {
    await store.set(key, value);
  } catch (failure) {
    const said = (failure as CommandError)?.message;
    return { ok: false, message: said ? `${said} This was not saved.` : 'The storage on this computer is full or unavailable, so this was not saved.' };
  }
  announce?.(key);
  return { ok: true };
}

export function announceLocal(key: string): void {
  window.dispatchEvent(new CustomEvent('crv-local', { detail: key }));
  if (key === THUMBS_KEY) window.dispatchEvent(new CustomEvent(THUMBS_KEY));
}

export const PREFS_KEY = 'crv-prefs-v1';
export const FAVOURITES_KEY = 'crv-favorites-v1';
export const THUMBS_KEY = 'corvane-file-thumbs';

// Shell preferences ("crv-prefs-v1"), read with their defaults and allowed values.
export interface ShellPrefs {
  theme: 'system' | 'light' | 'dark';
  autoCheckUpdates: boolean;
  sidebarCollapsed: boolean;
  uiZoom: 90 | 100 | 110 | 125;
  reduceMotion: boolean;
  openLast: boolean;
}

export const DEFAULT_SHELL_PREFS: ShellPrefs = {
  theme: 'system', autoCheckUpdates: true, sidebarCollapsed: false, uiZoom: 100, reduceMotion: false, openLast: false,
};

export function readShellPrefs(stored: unknown): ShellPrefs {
  const s = (typeof stored === 'object' && stored !== null ? stored : {}) as Record<string, unknown>;
  const flag = (key: keyof ShellPrefs) => (typeof s[key] === 'boolean' ? (s[key] as boolean) : (DEFAULT_SHELL_PREFS[key] as boolean));
  return {
    theme: s.theme === 'light' || s.theme === 'dark' ? s.theme : 'system',
    autoCheckUpdates: flag('autoCheckUpdates'),
    sidebarCollapsed: flag('sidebarCollapsed'),
    uiZoom: ([90, 100, 110, 125] as const).find((z) => z === s.uiZoom) ?? 100,
    reduceMotion: flag('reduceMotion'),
    openLast: flag('openLast'),
  };
}

// Thumbnails of project files: path → drawing; the newest 60 by `at` are kept.
export interface Thumb {
  svg: string;
  section: string;
  at: number;
  error?: string;
}
export const MAX_THUMBS = 60;

export function readThumbs(stored: unknown): Record<string, Thumb> {
  if (typeof stored !== 'object' || stored === null || Array.isArray(stored)) return {};
  const kept: Record<string, Thumb> = {};
  for (const [path, t] of Object.entries(stored as Record<string, unknown>)) {
    const thumb = t as Partial<Thumb> | null;
    if (thumb && typeof thumb.svg === 'string' && typeof thumb.at === 'number')
      kept[path] = { svg: thumb.svg, section: String(thumb.section ?? ''), at: thumb.at, ...(typeof thumb.error === 'string' ? { error: thumb.error } : {}) };
  }
  return kept;
}

export function keepNewestThumbs(thumbs: Record<string, Thumb>): Record<string, Thumb> {
  const entries = Object.entries(thumbs).sort((a, b) => b[1].at - a[1].at).slice(0, MAX_THUMBS);
  return Object.fromEntries(entries);
}

// A favourite: a saved design or preset the maker marked, with the record it opens.
export interface Favourite {
  id: string;
  name: string;
  product?: string;
  params?: Record<string, unknown>;
}

// Favourites as stored; entries without a name are left out, names are shown as text.
export function readFavourites(stored: unknown): Favourite[] {
  if (!Array.isArray(stored)) return [];
  return stored.flatMap((f, i) => {
    const entry = (typeof f === 'object' && f !== null ? f : {}) as Record<string, unknown>;
    if (typeof entry.name !== 'string') return [];
    const params = typeof entry.params === 'object' && entry.params !== null && !Array.isArray(entry.params) ? entry.params as Record<string, unknown> : undefined;
    return [{ id: typeof entry.id === 'string' ? entry.id : `favourite-${i}`, name: entry.name,
      ...(typeof entry.product === 'string' ? { product: entry.product } : {}), ...(params ? { params } : {}) }];
  });
}

// Marks or unmarks one favourite by id.
export function toggleFavourite(list: readonly Favourite[], favourite: Favourite): Favourite[] {
  return list.some((f) => f.id === favourite.id) ? list.filter((f) => f.id !== favourite.id) : [favourite, ...list];
}
