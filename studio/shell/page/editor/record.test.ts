import { test } from 'node:test';
import assert from 'node:assert/strict';
import type { PanelSpec } from './engine';
import { mergeChanges, partialAt, resetPanel, valueAt } from './record';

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
