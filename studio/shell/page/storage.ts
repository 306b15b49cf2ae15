// The shell's own records in the page's local storage. A write that cannot be made (too large, full
// or refused storage) answers the sentence to show; it is never reported as done.

export const MAX_RECORD_CHARS = 4_000_000;

export type WriteResult = { ok: true } | { ok: false; message: string };

export interface KeyValue {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

export function readRecord<T>(store: KeyValue, key: string, fallback: T): T {
  try {
    const text = store.getItem(key);
    return text === null ? fallback : (JSON.parse(text) as T);
  } catch {
    return fallback;
  }
}

export function writeRecord(store: KeyValue, key: string, value: unknown, announce?: (key: string) => void): WriteResult {
  const text = JSON.stringify(value);
  if (text.length >= MAX_RECORD_CHARS)
    return { ok: false, message: 'This is too large to keep on this computer, so it was not saved.' };
  try {
    store.setItem(key, text);
  } catch {
    return { ok: false, message: 'The storage on this computer is full or unavailable, so this was not saved.' };
  }
  announce?.(key);
  return { ok: true };
}

// The page's storage, announcing every write with the window event "crv-local".
export function pageStore(): KeyValue {
  try {
    return window.localStorage;
  } catch {
    const memory = new Map<string, string>();
    return {
      getItem: (k) => memory.get(k) ?? null,
      setItem: (k, v) => void memory.set(k, v),
      removeItem: (k) => void memory.delete(k),
    };
  }
}

export function announceLocal(key: string): void {
  window.dispatchEvent(new CustomEvent('crv-local', { detail: key }));
  if (key === 'corvane-file-thumbs') window.dispatchEvent(new CustomEvent('corvane-file-thumbs'));
}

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

export function keepNewestThumbs(thumbs: Record<string, Thumb>): Record<string, Thumb> {
  const entries = Object.entries(thumbs).sort((a, b) => b[1].at - a[1].at).slice(0, MAX_THUMBS);
  return Object.fromEntries(entries);
}
