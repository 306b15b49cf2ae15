import { test } from 'node:test';
import assert from 'node:assert/strict';
import { activeLocks, MAX_LOCKS, randomiseLabel, readLocks, toggleLock } from './locks';

test('a stored lock list keeps short field names once each, at most 60', () => {
  const long = 'x'.repeat(81);
  assert.deepEqual(readLocks(['W', 7, null, 'W', long, '', 'shape', { key: 'H' }]), ['W', 'shape']);
  assert.deepEqual(readLocks({ W: true }), []);
  assert.deepEqual(readLocks('W'), []);
  const many = Array.from({ length: 70 }, (_, i) => `k${i}`);
  assert.equal(readLocks(many).length, MAX_LOCKS);
  assert.equal(readLocks(many)[0], 'k0');
});

test('toggling locks a field first and unlocks it again; a full list drops its oldest', () => {
  let locks = toggleLock([], 'W');
  locks = toggleLock(locks, 'shape');
  assert.deepEqual(locks, ['shape', 'W']);
  assert.deepEqual(toggleLock(locks, 'W'), ['shape']);
  const full = Array.from({ length: MAX_LOCKS }, (_, i) => `k${i}`);
  const next = toggleLock(full, 'W');
  assert.equal(next.length, MAX_LOCKS);
  assert.equal(next[0], 'W');
  assert.ok(!next.includes(`k${MAX_LOCKS - 1}`));
});

test('only locks of lockable fields count, and the button says how many', () => {
  const held = activeLocks(['W', 'T', 'gone', 'shape'], ['W', 'D', 'shape']);
  assert.deepEqual(held, ['W', 'shape']);
  assert.equal(randomiseLabel(held.length), 'Randomise box · 2 locked');
  assert.equal(randomiseLabel(0), 'Randomise box');
});
