import { test } from 'node:test';
import assert from 'node:assert/strict';
import { presetOf } from './sheet';

test('the sheet preset is the one of the sheet\'s size, either way round, within 0.05 mm', () => {
  const sheets = [{ id: 'a4', name: 'A4', w: 210, h: 297, group: 'Paper' }, { id: '600x400', name: '600 × 400 mm', w: 600, h: 400, group: 'Common' }];
  assert.equal(presetOf(sheets, 600, 400), '600x400');
  assert.equal(presetOf(sheets, 297.04, 210), 'a4');
  assert.equal(presetOf(sheets, 297.1, 210), '');
});
