// Fields the maker locked against "Randomise box": one list of field keys per product, kept in the
// studio store. Which fields can be locked is the engine's answer; a stored lock of any other field
// is kept but counts for nothing.

export const MAX_LOCKS = 60;
export const MAX_LOCK_CHARS = 80;

export const locksKey = (product: string) => `corvane-locks-${product}`;

// The stored list: strings only, each at most 80 characters, no repeats, at most 60.
export function readLocks(stored: unknown): string[] {
  if (!Array.isArray(stored)) return [];
  const keys = stored.filter((key): key is string => typeof key === 'string' && key.length > 0 && key.length <= MAX_LOCK_CHARS);
  return [...new Set(keys)].slice(0, MAX_LOCKS);
}

// Locks or unlocks one field; a new lock goes first, so a full list drops its oldest.
export function toggleLock(locks: readonly string[], key: string): string[] {
  return locks.includes(key) ? locks.filter((k) => k !== key) : [key, ...locks].slice(0, MAX_LOCKS);
}

// The locks that hold: those of fields the engine lets the maker lock.
export function activeLocks(locks: readonly string[], lockable: readonly string[]): string[] {
  return locks.filter((key) => lockable.includes(key));
}

export function randomiseLabel(lockedCount: number): string {
  return lockedCount > 0 ? `Randomise box · ${lockedCount} locked` : 'Randomise box';
}

export function lockTitle(label: string, locked: boolean): string {
  return locked ? `${label} is locked: Randomise box keeps it. Click to unlock.` : `Lock ${label}: Randomise box keeps it`;
}
