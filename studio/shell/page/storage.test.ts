import { test } from 'node:test';
import assert from 'node:assert/strict';
import { MAX_RECORD_CHARS, keepNewestThumbs, readFavourites, readRecord, readShellPrefs, readThumbs, toggleFavourite, writeRecord, type RecordStore } from './storage';

function memory(refusal?: unknown): RecordStore & { data: Map<string, unknown> } {
  const data = new Map<string, unknown>();
  return {
    data,
    get: async (k) => (data.has(k) ? data.get(k) : null),
    set: async (k, v) => {
      if (refusal !== undefined) throw refusal;
      data.set(k, v);
    },
    remove: async (k) => void data.delete(k),
  };
}

test('a refused or oversized write is reported with a sentence and announces nothing', async () => {
  const announced: string[] = [];
  const full = await writeRecord(memory({ kind: 'storage', message: 'The disk is full.' }), 'crv-favorites-v1', [1], (k) => announced.push(k));
  assert.deepEqual(full, { ok: false, message: 'The disk is full. This was not saved.' });
  const silent = await writeRecord(memory(new Error()), 'crv-favorites-v1', [1], (k) => announced.push(k));
  assert.equal(silent.ok, false);
  const big = memory();
  assert.equal((await writeRecord(big, 'crv-favorites-v1', 'x'.repeat(MAX_RECORD_CHARS), (k) => announced.push(k))).ok, false);
  assert.equal(big.data.size, 0);
  assert.deepEqual(announced, []);
});

test('a write is announced once it is stored, and reads back', async () => {
  const announced: string[] = [];
  const store = memory();
  assert.deepEqual(await writeRecord(store, 'crv-prefs-v1', { a: 1 }, (k) => announced.push(k)), { ok: true });
  assert.deepEqual(announced, ['crv-prefs-v1']);
  assert.deepEqual(await readRecord(store, 'crv-prefs-v1', null), { a: 1 });
  assert.equal(await readRecord(store, 'missing', 'fallback'), 'fallback');
  const broken: RecordStore = { ...store, get: async () => { throw new Error('no store'); } };
  assert.equal(await readRecord(broken, 'crv-prefs-v1', 'fallback'), 'fallback');
});

test('shell preferences keep only allowed values', () => {
  assert.deepEqual(readShellPrefs({ uiZoom: 95, theme: 'neon', openLast: 'yes', sidebarCollapsed: true }), {
    theme: 'system', autoCheckUpdates: true, sidebarCollapsed: true, uiZoom: 100, reduceMotion: false, openLast: false,
  });
  assert.equal(readShellPrefs(null).uiZoom, 100);
  assert.equal(readShellPrefs({ uiZoom: 125 }).uiZoom, 125);
});

test('thumbnails: damaged entries are left out and the newest 60 are kept', () => {
  assert.deepEqual(readThumbs({ '/a.crvp': { svg: 1, at: 2 }, '/b.crvp': { svg: '', at: 3, section: 'hinge-box' } }),
    { '/b.crvp': { svg: '', at: 3, section: 'hinge-box' } });
  assert.deepEqual(readThumbs([1, 2]), {});
  const many = Object.fromEntries(Array.from({ length: 65 }, (_, i) => [`/p/${i}.crvp`, { svg: '', section: 'hinge', at: i }]));
  const kept = keepNewestThumbs(many);
  assert.equal(Object.keys(kept).length, 60);
  assert.ok(!('/p/4.crvp' in kept) && '/p/5.crvp' in kept);
});

test('favourites keep their names as plain text and their records; entries without a name are dropped', () => {
  assert.deepEqual(readFavourites([{ name: '<b>Box</b>' }, { id: 1 }, 'x', null, { id: 'p1', name: 'Tea', product: 'hinge-box', params: { W: 150 } }, { id: 'p2', name: 'Odd', params: [1] }]),
    [{ id: 'favourite-0', name: '<b>Box</b>' }, { id: 'p1', name: 'Tea', product: 'hinge-box', params: { W: 150 } }, { id: 'p2', name: 'Odd' }]);
  assert.deepEqual(readFavourites({}), []);
});

test('a favourite is marked once and unmarked by its id', () => {
  const tea = { id: 'p1', name: 'Tea' };
  const marked = toggleFavourite([{ id: 'p0', name: 'Box' }], tea);
  assert.deepEqual(marked.map((f) => f.id), ['p1', 'p0']);
  assert.deepEqual(toggleFavourite(marked, { id: 'p1', name: 'renamed' }).map((f) => f.id), ['p0']);
});
