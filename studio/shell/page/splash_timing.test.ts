import { test } from 'node:test';
import assert from 'node:assert/strict';
import { creep, DEFAULT_STATUS, HOLDING_LIMIT, minimumTime, splashPhase, statusLine } from './splash_timing';

test('the card stays its minimum time even when the studio is ready early', () => {
  assert.equal(splashPhase(200, minimumTime(false), true), 'waiting');
  assert.equal(splashPhase(1899, minimumTime(false), true), 'waiting');
  assert.equal(splashPhase(1900, minimumTime(false), true), 'exiting');
  assert.equal(splashPhase(600, minimumTime(true), true), 'exiting');
  assert.equal(splashPhase(5000, minimumTime(false), false), 'holding');
});

test('the status line falls back to the default text', () => {
  assert.equal(statusLine(''), DEFAULT_STATUS);
  assert.equal(statusLine('  '), DEFAULT_STATUS);
  assert.equal(statusLine('Opening your workspace'), 'Opening your workspace');
});

test('the holding bar creeps towards its limit and never passes it', () => {
  let progress = 0;
  for (let i = 0; i < 1000; i += 1) progress = creep(progress);
  assert.ok(progress <= HOLDING_LIMIT && progress > HOLDING_LIMIT - 0.01);
});
