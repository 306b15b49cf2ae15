import { test } from 'node:test';
import assert from 'node:assert/strict';
import { byCoverage, coverageById, fontChoices, MY_FONTS, previewText, searchFonts } from './fonts';

test('the font picker lists the catalogue under its categories’ labels, then the maker’s own fonts', () => {
  const catalogue = {
    fonts: [{ id: 'lobster', name: 'Lobster', category: 'script', note: 'Bold brush', thin: true }, { id: 'anton', name: 'Anton', category: 'odd' }],
    categories: [{ id: 'script', label: 'Script' }],
  };
  assert.deepEqual(fontChoices(catalogue, [{ id: 'u1', name: 'Mine' }]), [
    { id: 'lobster', name: 'Lobster', category: 'Script', note: 'Bold brush', thin: true },
    { id: 'anton', name: 'Anton', category: 'odd' },
    { id: 'u1', name: 'Mine', category: MY_FONTS, uploaded: true },
  ]);
});

test('the picker previews the text collapsed and cut to 28 characters, and searches name, note and category', () => {
  const cases: [unknown, string][] = [['  Łódź \n  Gülşen ', 'Łódź Gülşen'], ['', 'Aa'], [undefined, 'Aa'], ['x'.repeat(40), 'x'.repeat(28)], ['😀'.repeat(30), '😀'.repeat(28)]];
  for (const [text, shown] of cases) assert.equal(previewText(text), shown);
  const fonts = fontChoices({ fonts: [{ id: 'lobster', name: 'Lobster', category: 'script', note: 'Bold brush' }, { id: 'anton', name: 'Anton', category: 'display' }],
    categories: [{ id: 'script', label: 'Script' }, { id: 'display', label: 'Display' }] }, [{ id: 'upload:a', name: 'Mine' }]);
  const found = (query: string) => searchFonts(fonts, query).map((f) => f.id);
  assert.deepEqual(found('brush'), ['lobster']);
  assert.deepEqual(found('DISPLAY'), ['anton']);
  assert.deepEqual(found('my fonts'), ['upload:a']);
  assert.deepEqual(found(''), ['lobster', 'anton', 'upload:a']);
  assert.deepEqual(found('nothing'), []);
});

test('fonts that cannot set the whole text follow the others, in the engine’s order, with their tags', () => {
  const fonts = fontChoices({ fonts: [{ id: 'a', name: 'A', category: 'sans' }, { id: 'b', name: 'B', category: 'sans' }, { id: 'c', name: 'C', category: 'sans' }],
    categories: [] }, [{ id: 'upload:x', name: 'Mine' }]);
  const coverage = coverageById({ fonts: [{ id: 'upload:x', missing: [] }, { id: 'c', missing: [] }, { id: 'a', missing: ['Ł'], tag: 'No Latin' }] });
  assert.deepEqual(coverage.get('a'), { missing: ['Ł'], tag: 'No Latin', rank: 2 });
  assert.deepEqual(byCoverage(fonts, coverage).map((f) => f.id), ['upload:x', 'c', 'a', 'b']);
  assert.deepEqual(byCoverage(fonts, null).map((f) => f.id), ['a', 'b', 'c', 'upload:x']);
});
