// The maker's own records kept on this device: presets, favourites (presets listed with the project
// files) and the fields locked against "Randomise box". A write from another screen reloads them.
import { useEffect, useRef, useState } from 'preact/hooks';
import { announceLocal, FAVOURITES_KEY, readFavourites, readRecord, toggleFavourite, writeRecord, type Favourite, type RecordStore } from '../storage';
import type { Toaster } from '../toasts';
import type { FieldLocks } from './dock';
import type { SectionEngine } from './engine';
import { readKeyList } from './key_lists';
import { activeLocks, locksKey, toggleLock } from './locks';
import { presetsKey, readPresets, type Preset } from './presets';

// Calls `load` now and whenever another screen writes the record under `key`.
function useLocalRecord(key: string, load: () => void, deps: unknown[]) {
  useEffect(() => {
    const heard = (e?: Event) => {
      if (!e || (e as CustomEvent).detail === key) load();
    };
    heard();
    window.addEventListener('crv-local', heard);
    return () => window.removeEventListener('crv-local', heard);
  }, deps);
}

// Runs read-change-write steps one after another, so a second click while the first is still being
// written reads what the first wrote instead of writing over it.
function useInTurn(): (step: () => Promise<void>) => Promise<void> {
  const last = useRef<Promise<void>>(Promise.resolve());
  return (step) => {
    const run = last.current.then(step);
    last.current = run.catch(() => {});
    return run;
  };
}

export interface MyPresets {
  presets: Preset[];
  // Keeps this product's presets (the other products' stay as they are) and says `done`.
  store(next: Preset[], done: string): Promise<void>;
}

export function useMyPresets(store: RecordStore, engine: SectionEngine, toaster: Toaster): MyPresets {
  const [presets, setPresets] = useState<Preset[]>([]);
  useEffect(() => {
    let alive = true;
    readRecord(store, presetsKey(engine.product), []).then((stored) => alive && setPresets(readPresets(stored, [engine.product])));
    return () => {
      alive = false;
    };
  }, [engine]);
  const inTurn = useInTurn();
  const keep = (next: Preset[], done: string) => inTurn(async () => {
    const all = await readRecord<unknown>(store, presetsKey(engine.product), []);
    const others = Array.isArray(all) ? all.filter((p) => (p as Preset)?.product !== engine.product) : [];
    const written = await writeRecord(store, presetsKey(engine.product), [...next, ...others], announceLocal);
    if (!written.ok) {
      toaster.show(written.message, 'err');
      return;
    }
    setPresets(next);
    toaster.show(done, 'ok');
  });
  return { presets, store: keep };
}

export interface Favourites {
  isFavourite(id: string): boolean;
  toggle(preset: Preset): Promise<void>;
}

export function useFavourites(store: RecordStore, toaster: Toaster): Favourites {
  const [favourites, setFavourites] = useState<Favourite[]>([]);
  const inTurn = useInTurn();
  useLocalRecord(FAVOURITES_KEY, () => readRecord(store, FAVOURITES_KEY, []).then((stored) => setFavourites(readFavourites(stored))), []);
  const toggle = (preset: Preset) => inTurn(async () => {
    const next = toggleFavourite(readFavourites(await readRecord(store, FAVOURITES_KEY, [])),
      { id: preset.id, name: preset.name, product: preset.product, params: preset.params });
    const written = await writeRecord(store, FAVOURITES_KEY, next, announceLocal);
    if (!written.ok) toaster.show(written.message, 'err');
  });
  return { isFavourite: (id) => favourites.some((f) => f.id === id), toggle };
}

// A short list of keys under `key` (see key_lists), read again when another screen writes it.
export interface KeyList {
  keys: string[];
  // Changes the stored list (read afresh) and keeps it.
  change(next: (list: string[]) => string[]): Promise<void>;
}

export function useKeyList(store: RecordStore, key: string, toaster: Toaster): KeyList {
  const [keys, setKeys] = useState<string[]>([]);
  const inTurn = useInTurn();
  useLocalRecord(key, () => readRecord(store, key, []).then((stored) => setKeys(readKeyList(stored))), [key]);
  return {
    keys,
    change: (next) => inTurn(async () => {
      const list = next(readKeyList(await readRecord(store, key, [])));
      const written = await writeRecord(store, key, list, announceLocal);
      if (written.ok) setKeys(list);
      else toaster.show(written.message, 'err');
    }),
  };
}

// The locks of the fields the engine offers them for; `held` are the ones Randomise keeps.
export function useFieldLocks(store: RecordStore, engine: SectionEngine, toaster: Toaster, lockable: readonly string[]): FieldLocks {
  const locks = useKeyList(store, locksKey(engine.product), toaster);
  return {
    noun: engine.noun, lockable, locked: activeLocks(locks.keys, lockable),
    toggle: (field) => locks.change((list) => toggleLock(list, field)),
  };
}
