import { test } from 'node:test';
import assert from 'node:assert/strict';
import type { PanelSpec } from './engine';
import { freshSeed, mergeChanges, partialAt, resetPanel, valueAt } from './record';

test('dotted paths read into and write partial records', () => {
  const record = { W: 140, fit: { mode: 'off', sheets: 1 }, layers: { outline: { vis: true } } };
  assert.equal(valueAt(record, 'fit.mode'), 'off');
  assert.equal(valueAt(record, 'layers.outline.vis'), true);
  assert.equal(valueAt(record, 'W.x'), undefined);
  assert.deepEqual(partialAt('fit.sheets', 3), { fit: { sheets: 3 } });
  assert.deepEqual(partialAt('W', null), { W: null });
});

test('merged changes keep both sides of nested objects; arrays and values take the later one', () => {
  assert.deepEqual(mergeChanges({ layers: { hinge: { vis: false } }, ornaments: [1] }, { layers: { hinge: { exp: false }, slots: { vis: false } }, ornaments: [] }),
    { layers: { hinge: { vis: false, exp: false }, slots: { vis: false } }, ornaments: [] });
});

test('a panel reset returns its fields and named keys; keys the defaults leave out become automatic again', () => {
  const panel: PanelSpec = { id: 'lid', title: 'Lid', resetKeys: ['fit'], fields: [
    { key: 'lidOver', label: 'Overhang', kind: 'length' }, { key: 'capH', label: 'Cap height', kind: 'length', automatic: true },
    { key: 'fit.sheets', label: 'Sheets', kind: 'number' },
  ] };
  const reset = resetPanel({ W: 99, lidOver: 4, capH: 30, fit: { mode: 'sheets', sheets: 3 } }, { W: 140, lidOver: 0, fit: { mode: 'off', sheets: 1 } }, panel);
  assert.deepEqual(reset, { W: 99, lidOver: 0, fit: { mode: 'off', sheets: 1 } });
});

test('a fresh seed is a step of its range and never the current value', () => {
  const cases: [number, number, number, number, number, number][] = [
    // min, max, step, current, draw, fresh
    [1, 5, 1, 3, 0, 1],
    [1, 5, 1, 1, 0, 2],
    [1, 5, 1, 3, 0.5, 4],
    [1, 5, 1, 5, 0.999, 4],
    [0, 1, 0.25, 0.6, 0.999, 1],
    [7, 7, 1, 7, 0.3, 7],
  ];
  for (const [min, max, step, current, draw, fresh] of cases) assert.equal(freshSeed(min, max, step, current, () => draw), fresh);
});
