import { test } from 'node:test';
import assert from 'node:assert/strict';
import type { DrawnPart } from '../editor/engine';
import { toArranged, toUpdated, usedSummary, type EngineUpdate } from './arranged';

const part = (name: string, s: number): DrawnPart => ({ name, box: [0, 0, s, s], outline: `M 0,0 L ${s},0 L ${s},${s} Z`, cuts: 'M 1,1 L 1,2' });
const answer = (over: Partial<EngineUpdate>): EngineUpdate => ({ issues: [], ...over });

test('placements name their part and sheet; checks point at their part; the summary counts placements', () => {
  const drawn = toArranged(answer({
    T: 3, fileName: 'hingebox-140x90x70-3mm', hingeStyle: 'standard',
    bend: { verdict: 'warn', rN: 22.5, rMin: 20, wallLength: 409, wallHeight: 64, slitLength: 27.5, slitsPerColumn: 2, barLength: 12, barWidth: 1.7, columns: 60 },
    issues: [{ code: 'BEND', level: 'warn', message: 'Tight bend', fixes: [{ id: 'auto-fit', label: 'Auto-fit the hinge', safe: true }] }],
    layout: { width: 300, height: 200, sheets: [{ w: 600, h: 400, label: 'Laser bed 600 × 400' }],
      parts: [part('BASE', 50), part('WALL', 20)], items: [{ part: 0, sheet: 0, x: 100, y: 5 }, { part: 1, sheet: 0, x: 5, y: 8 }] },
    sheetCount: 1, fits: true, scale: 1,
  }));
  assert.deepEqual(drawn.sheets, [{ w: 600, h: 400, label: 'Laser bed 600 × 400', warn: false }]);
  assert.deepEqual(drawn.issues[0].at, { sheet: 0, x: 5, y: 8, w: 20, h: 20 }, 'a bend check points at the wall, wherever it lies');
  assert.equal(drawn.summary, 'Parts 2 · Used 300 × 200 mm');
  assert.equal(usedSummary(drawn, 'mm'), 'Parts 2 · Used 300 × 200 mm');
  assert.equal(usedSummary(drawn, 'in'), 'Parts 2 · Used 11.811 × 7.874 in');
  assert.equal(drawn.fit, '');
  assert.equal(drawn.bend?.verdict, 'warn');
  assert.equal(drawn.hingeStyle, 'standard');
  assert.equal(drawn.thickness, 3);
});

test('a box that did not build keeps its sentence and its sheet, with nothing on it and no place to show', () => {
  const drawn = toArranged(answer({
    error: 'The width (40 mm) is less than twice the 24 mm corner radius.',
    issues: [{ code: 'BUILD', level: 'error', message: 'The width (40 mm) is less than twice the 24 mm corner radius.', fixes: [] }],
    layout: { sheets: [{ w: 600, h: 400, label: 'Laser bed 600 × 400' }], parts: [], items: [] },
  }));
  assert.match(drawn.error ?? '', /less than twice/);
  assert.equal(drawn.sheets.length, 1);
  assert.deepEqual(drawn.items, []);
  assert.equal(drawn.issues[0].at, undefined);
  assert.equal(drawn.summary, 'Parts 0');
  assert.equal(usedSummary(drawn, 'in'), 'Parts 0');
});

test('sheets warn when the parts do not fit, and the fit line says how the box was fitted', () => {
  const drawn = toArranged(answer({
    issues: [{ code: 'TOO_BIG', level: 'warn', message: 'The parts do not fit the sheets (300 × 200 mm).', fixes: [] }],
    layout: { width: 620, height: 200, sheets: [{ w: 300, h: 200, label: 'Sheet 1 of 2' }, { w: 300, h: 200, label: 'Sheet 2 of 2' }],
      parts: [part('WALL', 50)], items: [{ part: 0, sheet: 1, x: 10, y: 20 }] },
    sheetCount: 2, fits: false, scale: 0.5,
  }));
  assert.deepEqual(drawn.sheets.map((s) => [s.label, s.warn]), [['Sheet 1 of 2', true], ['Sheet 2 of 2', true]]);
  assert.equal(drawn.fit, '2 sheets · Resized to 50% · Does not fit');
  assert.equal(drawn.fits, false);
});

test('the record comes back only with an answer to a change', () => {
  assert.equal(toUpdated(answer({})).params, null);
  assert.deepEqual(toUpdated(answer({ params: { W: 150 } })).params, { W: 150 });
});
