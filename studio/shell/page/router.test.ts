import { test } from 'node:test';
import assert from 'node:assert/strict';
import { designView, routePath, routeSearch } from './router';

test('hash paths and queries', () => {
  const cases: [string, string, string][] = [
    ['', '/', ''], ['#', '/', ''], ['#/files', '/files', ''], ['#/settings?tab=export&x=1', '/settings', 'tab=export&x=1'],
  ];
  for (const [hash, path, search] of cases) {
    assert.equal(routePath(hash), path);
    assert.equal(routeSearch(hash), search);
  }
});

test('the Design section shows the product picker or one product’s editor', () => {
  const cases: [string, unknown][] = [
    ['/', { product: 'hinge' }], ['/products', { products: true }], ['/editor/hinge', { product: 'hinge' }],
    ['/editor/keychain', { product: 'keychain' }], ['/editor/', null], ['/editor/Key chain', null], ['/files', null], ['/editor/a/b', null],
  ];
  for (const [path, view] of cases) assert.deepEqual(designView(path), view, path);
});
