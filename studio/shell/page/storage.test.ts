import { test } from 'node:test';
import assert from 'node:assert/strict';
import { MAX_RECORD_CHARS, keepNewestThumbs, readRecord, readShellPrefs, writeRecord, type KeyValue } from './storage';

function memory(fail = false): KeyValue & { data: Map<string, string> } {
  const data = new Map<string, string>();
  return {
    data,
    getItem: (k) => data.get(k) ?? null,
    setItem: (k, v) => {
      if (fail) throw new DOMException('quota', 'QuotaExceededError');
      data.set(k, v);
    },
    removeItem: (k) => void data.delete(k),
  };
}

test('a failed or oversized write is reported and announces nothing', () => {
  const announced: string[] = [];
  const full = writeRecord(memory(true), 'crv-favorites-v1', [1], (k) => announced.push(k));
  assert.equal(full.ok, false);
  const big = writeRecord(memory(), 'crv-favorites-v1', 'x'.repeat(MAX_RECORD_CHARS), (k) => announced.push(k));
  assert.equal(big.ok, false);
  const store = memory();
  assert.deepEqual(writeRecord(store, 'crv-prefs-v1', { a: 1 }, (k) => announced.push(k)), { ok: true });
  assert.deepEqual(announced, ['crv-prefs-v1']);
  assert.deepEqual(readRecord(store, 'crv-prefs-v1', null), { a: 1 });
  store.data.set('broken', '{');
  assert.equal(readRecord(store, 'broken', 'fallback'), 'fallback');
});

test('shell preferences keep only allowed values', () => {
  assert.deepEqual(readShellPrefs({ uiZoom: 95, theme: 'neon', openLast: 'yes', sidebarCollapsed: true }), {
    theme: 'system', autoCheckUpdates: true, sidebarCollapsed: true, uiZoom: 100, reduceMotion: false, openLast: false,
  });
  assert.equal(readShellPrefs(null).uiZoom, 100);
  assert.equal(readShellPrefs({ uiZoom: 125 }).uiZoom, 125);
});

test('the newest 60 thumbnails are kept', () => {
  const many = Object.fromEntries(Array.from({ length: 65 }, (_, i) => [`/p/${i}.crvp`, { svg: '', section: 'hinge', at: i }]));
  const kept = keepNewestThumbs(many);
  assert.equal(Object.keys(kept).length, 60);
  assert.ok(!('/p/4.crvp' in kept) && '/p/5.crvp' in kept);
});
