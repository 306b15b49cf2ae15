// Fields the maker locked against "Randomise box": one list of field keys per product, kept in the
// studio store. Which fields can be locked is the engine's answer; a stored lock of any other field
// is kept but counts for nothing.
import { MAX_KEYS, readKeyList, toggleKey } from './key_lists';

export const MAX_LOCKS = MAX_KEYS;

export const locksKey = (product: string) => `corvane-locks-${product}`;

// The stored list: strings only, each at most 80 characters, no repeats, at most 60.
export const readLocks = readKeyList;

// Locks or unlocks one field; a new lock goes first, so a full list drops its oldest.
export const toggleLock = toggleKey;

// The locks that hold: those of fields the engine lets the maker lock.
export function activeLocks(locks: readonly string[], lockable: readonly string[]): string[] {
  return locks.filter((key) => lockable.includes(key));
}

// The button's name says what it makes anew: "Randomise box" in the hinge box, "Randomise design" in a generator.
export function randomiseLabel(lockedCount: number, noun = 'box'): string {
  return lockedCount > 0 ? `Randomise ${noun} · ${lockedCount} locked` : `Randomise ${noun}`;
}

export function lockTitle(label: string, locked: boolean, noun = 'box'): string {
  return locked ? `${label} is locked: Randomise ${noun} keeps it. Click to unlock.` : `Lock ${label}: Randomise ${noun} keeps it`;
}
