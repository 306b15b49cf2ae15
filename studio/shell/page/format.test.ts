import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fieldStep, formatLength, formatSize, relativeTime, splitName } from './format';

test('lengths in both units', () => {
  const cases: [number, 'mm' | 'in', boolean, string][] = [
    [140, 'mm', false, '140 mm'], [12.25, 'mm', false, '12.3 mm'], [25.4, 'in', false, '1.000 in'],
    [25.4, 'in', true, '1.00 in'], [Number.NaN, 'mm', false, '—'], [Infinity, 'in', false, '—'],
  ];
  for (const [mm, units, cursor, text] of cases) assert.equal(formatLength(mm, units, cursor), text);
});

test('inch steps follow the millimetre step of the field', () => {
  assert.equal(fieldStep(1, 'in'), 3.175);
  assert.equal(fieldStep(0.05, 'in'), 0.254);
  assert.equal(fieldStep(1, 'in', true), 1.5875);
  assert.equal(fieldStep(0.05, 'in', true), 0.127);
  assert.equal(fieldStep(5, 'mm'), 5);
});

test('sizes, names and times', () => {
  assert.deepEqual([512, 2048, 3 * 1024 * 1024 + 200000].map(formatSize), ['512 B', '2 KB', '3.2 MB']);
  assert.deepEqual(splitName('tissue box.crvp'), ['tissue box', '.crvp']);
  assert.deepEqual(splitName('.hidden'), ['.hidden', '']);
  assert.equal(relativeTime(0, 30_000), 'just now');
  assert.equal(relativeTime(0, 5 * 3600_000), '5 h ago');
});
