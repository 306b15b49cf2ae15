import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pathRings } from './paths';

test('path data of the engine reads back as one point list per subpath', () => {
  assert.deepEqual(pathRings('M -1.5,0 L 10,0 L 10,2.25 Z M 3,1e-3 L 4,1 Z'), [[[-1.5, 0], [10, 0], [10, 2.25]], [[3, 0.001], [4, 1]]]);
  assert.deepEqual(pathRings(undefined), []);
});
