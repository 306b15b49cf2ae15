import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pathRings } from './paths';

test('path data of the engine reads back as one point list per subpath', () => {
  assert.deepEqual(pathRings('M -1.5,0 L 10,0 L 10,2.25 Z M 3,1e-3 L 4,1 Z'), [[[-1.5, 0], [10, 0], [10, 2.25]], [[3, 0.001], [4, 1]]]);
  assert.deepEqual(pathRings(undefined), []);
});

test('an arc counts by its end point, whatever its radii and flags', () => {
  assert.deepEqual(pathRings('M 53.346,-0.075 L 53.346,14.85 A 0.325,0.325 0 0,0 53.996,14.85 L 53.996,-0.075 Z'),
    [[[53.346, -0.075], [53.346, 14.85], [53.996, 14.85], [53.996, -0.075]]]);
});
