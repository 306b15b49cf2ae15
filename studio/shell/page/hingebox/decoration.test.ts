import { test } from 'node:test';
import assert from 'node:assert/strict';
import { matchesSearch, newOrnament, placementLine } from './decoration';

test('a new decoration takes the next free id, the face and the suggested mark', () => {
  const list = [{ id: 'd1' }, { id: 'd3' }];
  assert.deepEqual(newOrnament(list, 'arch-greek-key', 'LID', { op: 'engrave' }),
    { id: 'd4', src: 'arch-greek-key', surface: 'LID', op: 'engrave', layout: 'single' });
  assert.equal(newOrnament([{ id: 'd2' }], 'user', 'BASE').id, 'd3');
});

test('the search matches every word in the name, category, style or tags', () => {
  const entry = { id: 'x', name: 'Greek key', category: 'architectural', style: 'Classical', tags: ['meander', 'border'] };
  const cases: [string, boolean][] = [['', true], ['greek', true], ['meander classical', true], ['rope', false], ['key rope', false]];
  for (const [search, expected] of cases) assert.equal(matchesSearch(entry, search), expected, search);
  assert.equal(cases.length, 5);
});

test('the placement line says how a decoration came out', () => {
  const placed = { rejected: false, reason: '', kept: 0.834, copies: 4, size: 12.345 };
  assert.equal(placementLine(placed), '12.3 mm · 4 copies · 83 % kept');
  assert.equal(placementLine({ ...placed, kept: 1, copies: 1 }), '12.3 mm');
  assert.equal(placementLine({ ...placed, rejected: true, reason: 'Its surface is no longer part of the design.' }),
    'Left out: Its surface is no longer part of the design.');
  assert.equal(placementLine(undefined), '');
});
