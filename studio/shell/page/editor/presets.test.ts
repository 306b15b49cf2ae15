import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cleanPresetName, makePreset, readPresets, renamePreset, withPreset } from './presets';

const at = new Date('2026-01-01T00:00:00Z');

test('the 51st preset of a product drops that product’s oldest only', () => {
  let list = [makePreset('letters', 'Sign', {}, 'L', at)];
  for (let i = 0; i < 51; i += 1) list = withPreset(list, makePreset('hinge-box', `Box ${i}`, { W: i }, `b${i}`, at));
  const boxes = list.filter((p) => p.product === 'hinge-box');
  assert.equal(boxes.length, 50);
  assert.equal(boxes[0].name, 'Box 50');
  assert.ok(!boxes.some((p) => p.id === 'b0'));
  assert.ok(list.some((p) => p.id === 'L'));
  list = withPreset(list, { ...list[0], name: 'Again' });
  assert.equal(list.filter((p) => p.id === 'b50').length, 1, 'a preset with the same id is replaced');
});

test('names are collapsed, cut to 60 characters and never empty', () => {
  assert.equal(cleanPresetName('  Tea   box \n'), 'Tea box');
  assert.equal(cleanPresetName('   '), 'My preset');
  assert.equal(cleanPresetName('x'.repeat(80)).length, 60);
  assert.equal(renamePreset([makePreset('hinge-box', 'a', {}, 'i', at)], 'i', ' b ')[0].name, 'b');
});

test('damaged entries are left out on read', () => {
  const stored = [null, 3, { id: 'a', product: 'hinge-box', name: 'ok', params: {} }, { id: 'b', product: 'nope', name: 'x', params: {} },
    { id: 'c', product: 'hinge-box', name: 'x', params: [] }, { id: 4, product: 'hinge-box', name: 'x', params: {} }];
  assert.deepEqual(readPresets(stored, ['hinge-box']).map((p) => p.id), ['a']);
  assert.deepEqual(readPresets('nope', ['hinge-box']), []);
});
