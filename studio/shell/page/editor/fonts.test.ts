import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fontChoices, MY_FONTS } from './fonts';

test('the font picker lists the catalogue under its categories’ labels, then the maker’s own fonts', () => {
  const catalogue = {
    fonts: [{ id: 'lobster', name: 'Lobster', category: 'script' }, { id: 'anton', name: 'Anton', category: 'odd' }],
    categories: [{ id: 'script', label: 'Script' }],
  };
  assert.deepEqual(fontChoices(catalogue, [{ id: 'u1', name: 'Mine' }]), [
    { id: 'lobster', name: 'Lobster', category: 'Script' },
    { id: 'anton', name: 'Anton', category: 'odd' },
    { id: 'u1', name: 'Mine', category: MY_FONTS },
  ]);
});
