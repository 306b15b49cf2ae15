import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readKeyList, toggleKey, withRecent, MAX_KEYS } from './key_lists';
import { libraryCategories, libraryView, presetToast, searchLabel, type LibraryPreset } from './library';

const presets: LibraryPreset[] = [
  { id: 'paw', name: 'Paw tag', note: 'For a dog collar', group: 'Pets', tags: ['dog', 'cat'] },
  { id: 'name', name: 'Name plate', note: '', group: 'Names' },
  { id: 'heart', name: 'Heart charm', note: 'Raised letters', group: 'Shapes', tags: ['love'] },
  { id: 'bone', name: 'Bone', note: '', group: 'Pets' },
  { id: 'plain', name: 'Plain', note: '', group: '' },
];

test('the library searches, filters and sorts', () => {
  const cases: [string, string, 'curated' | 'name', string[]][] = [
    ['', 'all', 'curated', ['paw', 'name', 'heart', 'bone', 'plain']],
    ['', 'all', 'name', ['bone', 'heart', 'name', 'paw', 'plain']],
    ['DOG', 'all', 'curated', ['paw']],
    ['pets', 'all', 'curated', ['paw', 'bone']],
    ['raised love', 'all', 'curated', ['heart']],
    ['raised dog', 'all', 'curated', []],
    ['', 'category:Pets', 'name', ['bone', 'paw']],
    ['', 'favourites', 'curated', ['name', 'bone']],
    // Recent presets come newest first whatever the sort.
    ['', 'recent', 'name', ['plain', 'paw']],
    ['tag', 'recent', 'curated', ['paw']],
  ];
  for (const [text, filter, sort, ids] of cases)
    assert.deepEqual(libraryView(presets, { text, filter, sort }, ['bone', 'name'], ['plain', 'paw']).map((p) => p.id), ids, `${text}|${filter}|${sort}`);
  assert.deepEqual(libraryCategories(presets), ['Pets', 'Names', 'Shapes']);
  assert.equal(searchLabel(5), 'Search 5 presets');
  assert.equal(presetToast('Paw tag'), 'Preset “Paw tag”. Ctrl+Z returns to your last design.');
});

test('favourite and recent lists keep at most 60 short keys, newest first', () => {
  assert.deepEqual(readKeyList(['a', 3, 'a', 'x'.repeat(81), '', 'b']), ['a', 'b']);
  let recent: string[] = [];
  for (const id of ['a', 'b', 'a', 'x'.repeat(81)]) recent = withRecent(recent, id);
  assert.deepEqual(recent, ['a', 'b']);
  const full = Array.from({ length: MAX_KEYS }, (_, i) => `k${i}`);
  assert.equal(withRecent(full, 'new').length, MAX_KEYS);
  assert.equal(withRecent(full, 'new')[0], 'new');
  assert.deepEqual(toggleKey(toggleKey([], 'a'), 'a'), []);
});
