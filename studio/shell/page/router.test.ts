import { test } from 'node:test';
import assert from 'node:assert/strict';
import { routePath, routeSearch } from './router';

test('hash paths and queries', () => {
  const cases: [string, string, string][] = [
    ['', '/', ''], ['#', '/', ''], ['#/files', '/files', ''], ['#/settings?tab=export&x=1', '/settings', 'tab=export&x=1'],
  ];
  for (const [hash, path, search] of cases) {
    assert.equal(routePath(hash), path);
    assert.equal(routeSearch(hash), search);
  }
});
