// The hinge box editor's engine commands through `corvane --serve`, as the page calls them: the lean
// answer to a change, the material rule, what the panels show, the pickers' drawings (read back by
// rsvg-convert) and the hinge buttons' toasts.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { startStudio } from './harness.mjs';

let studio;
let call;

before(async () => {
  studio = await startStudio();
  call = (name, args = {}) => studio.command(name, args);
});

after(async () => {
  await studio?.close();
});

const ok = async (name, args) => {
  const envelope = await call(name, args);
  assert.ok('ok' in envelope, `${name} answered ${JSON.stringify(envelope).slice(0, 300)}`);
  return envelope.ok;
};

// Every number in path data is on the micron grid: at most three decimals.
const onMicronGrid = (d) => (d.match(/-?\d+(\.\d+)?/g) ?? []).every((n) => !n.includes('.') || n.split('.')[1].length <= 3);

test('an answer carries each part once as path data, and placements that name their part and sheet', async () => {
  const answer = await ok('hingebox_update', {});
  assert.equal(answer.params, undefined, 'the record comes back only with a change');
  const { layout } = answer;
  assert.deepEqual(layout.sheets, [{ w: 600, h: 400, label: 'Laser bed 600 × 400' }]);
  assert.deepEqual(layout.parts.map((p) => p.name), ['WALL', 'BASE', 'LID', 'LID LIP']);
  assert.equal(layout.items.length, layout.parts.length, 'each part is placed');
  for (const item of layout.items) {
    assert.ok(layout.parts[item.part], 'a placement names a part of the answer');
    assert.equal(item.sheet, 0);
  }
  assert.equal(new Set(layout.items.map((i) => i.part)).size, layout.items.length);
  for (const part of layout.parts) {
    assert.ok(part.outline.startsWith('M ') && part.outline.endsWith(' Z'), 'outlines are closed paths');
    for (const key of ['outline', 'inner', 'cuts', 'score', 'engrave']) if (part[key]) assert.ok(onMicronGrid(part[key]), `${part.name} ${key}`);
    assert.equal(part.box.length, 4);
  }
  assert.ok(!('result' in answer) && !('src' in layout.parts[0]), 'nothing the canvas does not draw');
  assert.equal(answer.bend.verdict, 'ok');
  assert.equal(answer.hingeStyle, 'standard');
  assert.equal(answer.sheetStatus, 'Design size, parts in rows on one sheet.');
  const size = JSON.stringify(answer).length;
  const old = JSON.stringify(await ok('hingebox_arrange', {})).length;
  assert.ok(size * 3 < old, `the editor's answer (${size} characters) is far smaller than the full arrangement (${old})`);
});

test('a change comes back applied with what it implies, and the panels show the fields of the new record', async () => {
  const pill = await ok('hingebox_update', { params: { W: 150, D: 80 }, change: { shape: 'pill' } });
  assert.equal(pill.params.shape, 'pill');
  assert.equal(pill.params.R, 40, 'a pill takes half the smaller side as its radius');
  assert.ok(pill.form.hidden.includes('R') && pill.form.hidden.includes('dia'));

  const cylinder = await ok('hingebox_update', { change: { shape: 'cyl' } });
  for (const key of ['W', 'D', 'R', 'sides']) assert.ok(cylinder.form.hidden.includes(key), key);
  assert.ok(!cylinder.form.hidden.includes('dia'));

  const polygon = await ok('hingebox_update', { change: { shape: 'poly', pattern: 'honeycomb' } });
  assert.equal(polygon.form.labels.W, 'Across');
  assert.equal(polygon.form.labels.slotW, 'Cell width');
  assert.ok(polygon.form.hidden.includes('slit') && polygon.form.hidden.includes('bridge'));

  const nested = await ok('hingebox_update', { change: { fit: { mode: 'auto' }, layers: { hinge: { vis: false } } } });
  assert.deepEqual(nested.params.fit, { mode: 'auto', sheets: 1 });
  assert.deepEqual(nested.params.layers.hinge, { vis: false, exp: true });
  assert.deepEqual(nested.params.layers.outline, { vis: true, exp: true });
});

test('a box that does not build keeps its bed and says why in one sentence', async () => {
  const answer = await ok('hingebox_update', { change: { W: 40 } });
  assert.match(answer.error, /^The width \(40 mm\) is less than twice the 24 mm corner radius\./);
  assert.deepEqual(answer.layout.sheets.map((s) => s.label), ['Laser bed 600 × 400']);
  assert.deepEqual(answer.layout.items, []);
  assert.equal(answer.issues[0].code, 'BUILD');
  assert.equal(answer.params.W, 40, 'the change is kept so it can be fixed or undone');
});

test('a picked material brings its thickness and kerf and nothing of the material before', async () => {
  const before = { material: 'my-walnut', T: 4, K: 0.2, Ky: 0.3, gamma: 0.03, minFeature: 1.5 };
  const builtIn = await ok('material_resolve', { id: 'mdf3' });
  const mdf = (await ok('hingebox_update', { params: before, change: { material: 'mdf3' }, material: builtIn })).params;
  assert.deepEqual([mdf.material, mdf.T, mdf.K, mdf.Ky, mdf.gamma, mdf.minFeature], ['mdf3', 3, 0.18, undefined, undefined, 0]);

  const mine = { name: 'My oak', T: 3.2, kx: 0.17, ky: 0.21, minFeature: 1.2, gamma: 0.025, user: true };
  const oak = (await ok('hingebox_update', { params: before, change: { material: 'my-oak' }, material: mine })).params;
  assert.deepEqual([oak.material, oak.T, oak.K, oak.Ky, oak.gamma, oak.minFeature], ['my-oak', 3.2, 0.17, 0.21, 0.025, 1.2]);

  const typed = (await ok('hingebox_update', { params: { material: 'mdf3' }, change: { K: 0.22 } })).params;
  assert.equal(typed.material, 'custom', 'typing a kerf makes the material custom');
});

test('the sheet controls read the fit: rows, nesting, resized to fit, and the design size back', async () => {
  const big = { W: 500, D: 300, H: 200, bedW: 300, bedH: 200 };
  const nested = await ok('hingebox_update', { params: { ...big, fit: { mode: 'auto', sheets: 1 } } });
  assert.match(nested.sheetStatus, /^Design size, nested on \d+ sheets\./);
  const resized = await ok('hingebox_update', { params: { ...big, fit: { mode: 'sheets', sheets: 2 } } });
  assert.match(resized.resizeCard, /^Resized to fit 2 sheets: \d+(\.\d)? % of the design size \(500 × 300 × 200 mm\)\.$/);
  assert.match(resized.sheetStatus, /^Resized to \d+(\.\d)? % · .* · \d sheets?$/);
  assert.ok(resized.scale < 1);
});

test('every picker option has a drawing that an SVG reader renders; an unknown option is refused', async () => {
  const folder = fs.mkdtempSync(path.join(studio.home, 'rails-'));
  const { patterns, styles } = await ok('hingebox_choices', {});
  const options = [
    ...['rect', 'cyl', 'pill', 'poly'].map((v) => ['shape', v]),
    ...['open', 'fixed', 'removable', 'flip', 'cap'].map((v) => ['lid', v]),
    ...patterns.map((p) => ['pattern', p.id]),
    ...styles.map((s) => ['variant', s.id]),
  ];
  assert.equal(options.length, 19);
  for (const [rail, value] of options) {
    const svg = await ok('hingebox_rail', { rail, value });
    assert.match(svg, /^<svg xmlns="http:\/\/www\.w3\.org\/2000\/svg" viewBox="[-\d. ]+"/);
    assert.ok(/<path /.test(svg), `${rail}-${value} draws something`);
    const file = path.join(folder, `${rail}-${value}.svg`);
    fs.writeFileSync(file, svg);
    execFileSync('rsvg-convert', ['-w', '64', '-o', `${file}.png`, file]);
  }
  const refused = await call('hingebox_rail', { rail: 'shape', value: '<script>' });
  assert.deepEqual(refused, { error: { kind: 'invalid', message: 'There is no such choice on the pickers above the canvas.' } });
});

test('the hinge buttons answer a record and the sentence to show', async () => {
  const fitted = await ok('hingebox_fit_hinge', {});
  assert.match(fitted.message, /^Fitted: spacing [\d.]+, bridge [\d.]+, slit [\d.]+$/);
  assert.equal(fitted.params.pitch !== undefined, true);

  const seen = new Set();
  let honeycombs = 0;
  for (let seed = 1; seed <= 12; seed += 1) {
    const shuffled = await ok('hingebox_shuffle_hinge', { seed });
    assert.match(shuffled.message, /^(Straight|Wave|Relief|Serpentine|Honeycomb) pattern(, (standard|fine|flexible|stiff) style)?(, single-line cuts)?\. Ctrl\+Z undoes it\.$/);
    if (shuffled.params.pattern === 'honeycomb') {
      honeycombs += 1;
      assert.ok(!shuffled.message.includes('single-line'), 'honeycomb always cuts slots');
    }
    seen.add(shuffled.message);
  }
  assert.ok(seen.size > 1);
  assert.ok(honeycombs > 0, 'some seed shuffles to honeycomb, so its rule was checked');
  assert.deepEqual(await ok('hingebox_shuffle_hinge', { seed: 7 }), await ok('hingebox_shuffle_hinge', { seed: 7 }), 'a seed gives the same hinge');

  const diagram = await ok('hingebox_pattern_diagram', {});
  assert.match(diagram.svg, /spacing 2\.5/);
});
