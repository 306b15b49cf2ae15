import { test } from 'node:test';
import assert from 'node:assert/strict';
import { motionReduced, overallSize, rootFontSize, turnsWhenIdle, type IdleTurn } from './prefs';

test('reduced motion, asked for or from the system, stops the idle turn of the 3D view', () => {
  const cases: [IdleTurn, boolean, boolean, boolean][] = [
    // idleTurn, asked, system, turns
    ['auto', false, false, true],
    ['on', false, false, true],
    ['off', false, false, false],
    ['auto', true, false, false],
    ['on', true, false, false],
    ['auto', false, true, false],
    ['on', false, true, false],
  ];
  for (const [idle, asked, system, turns] of cases)
    assert.equal(turnsWhenIdle(idle, motionReduced(asked, system)), turns, `${idle} asked=${asked} system=${system}`);
});

test('interface size scales the shell zoom instead of replacing it', () => {
  assert.equal(rootFontSize(100, 'normal'), 100);
  assert.equal(rootFontSize(125, 'normal'), 125);
  assert.equal(rootFontSize(100, 'compact'), 90);
  assert.equal(rootFontSize(110, 'large'), 126.5);
});

test('overall size in the display unit with the chosen decimals', () => {
  const size = { x: 254, y: 127, z: 3 };
  assert.equal(overallSize(size, 0, 'mm'), '254 × 127 × 3 mm');
  assert.equal(overallSize(size, 2, 'mm'), '254.00 × 127.00 × 3.00 mm');
  assert.equal(overallSize(size, 1, 'in'), '10.0 × 5.0 × 0.1 in');
});
