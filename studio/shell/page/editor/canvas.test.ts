import { test } from 'node:test';
import assert from 'node:assert/strict';
import { slitStroke, visibleLayers } from './canvas';

test('the layer switches decide what the canvas draws; score lines have no switch', () => {
  assert.deepEqual(visibleLayers({ outline: { vis: true }, slots: { vis: false }, hinge: { vis: false, exp: true }, labels: { vis: true } }),
    { outline: true, inner: false, cuts: false, score: true, engrave: true, names: true });
  assert.deepEqual(visibleLayers(undefined), { outline: true, inner: true, cuts: true, score: true, engrave: true, names: true });
});

test('hinge slits thin out and fade as they crowd together on screen', () => {
  assert.deepEqual(slitStroke(2.5, 4), { width: 1, alpha: 1 });
  assert.deepEqual(slitStroke(2.5, 2), { width: 1, alpha: 0.45 });
  assert.deepEqual(slitStroke(2.5, 1), { width: 0.6, alpha: 0.45 });
});
