import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ringPath, toArranged, type EngineArranged, type EnginePart } from './arranged';

const square = (x: number, y: number, s: number): [number, number][] => [[x, y], [x + s, y], [x + s, y + s], [x, y + s], [x, y]];
const part = (name: string, s: number): EnginePart => ({ name, outline: [square(0, 0, s)], inner: [], cuts: [[[1, 1], [1, 2.00049]] as [number, number][]], score: [], engrave: [], bbox: { x0: 0, y0: 0, x1: s, y1: s } });

test('rings become path data: closed when the ends meet, numbers to the micron', () => {
  assert.equal(ringPath(square(0, 0, 10)), 'M0 0L10 0L10 10L0 10Z');
  assert.equal(ringPath([[0.0004, 1], [2.12345, 3]]), 'M0 1L2.123 3');
});

test('a single-sheet layout sits on the laser bed, and a failed build keeps its sentence', () => {
  const answer: EngineArranged = {
    params: { bedW: 600, bedH: 400, T: 3 },
    result: { stats: [{ label: 'Parts', value: '1' }] },
    model: { verdict: 'warn' },
    issues: [{ code: 'BEND', level: 'warn', message: 'Tight bend', fixes: [{ id: 'auto-fit', label: 'Auto-fit the hinge', safe: true }] }],
    layout: { width: 60, height: 40, items: [{ pt: part('WALL', 20), w: 20, h: 20, ox: 5, oy: 5 }] },
    sheets: 1, fits: true, scale: 1,
  };
  const drawn = toArranged(answer);
  assert.deepEqual(drawn.sheets, [{ w: 600, h: 400, label: 'Laser bed 600 × 400', warn: false }]);
  assert.deepEqual(drawn.items[0].paths.map((p) => p.layer), ['outline', 'hinge']);
  assert.deepEqual([drawn.items[0].x, drawn.items[0].y], [5, 5]);
  assert.deepEqual(drawn.issues[0].at, { sheet: 0, x: 5, y: 5, w: 20, h: 20 });
  assert.equal(drawn.verdict, 'warn');
  assert.equal(drawn.summary, 'Parts 1 · Used 60 × 40 mm');

  const failed = toArranged({ params: {}, result: { error: 'Corner radius is too large.' }, issues: [] });
  assert.equal(failed.error, 'Corner radius is too large.');
  assert.deepEqual(failed.items, []);
  assert.equal(failed.sheets[0].label, 'Laser bed 600 × 400');
});

test('parts on several sheets are placed on their own sheet, and an oversized layout warns', () => {
  const drawn = toArranged({
    params: { bedW: 300, bedH: 200 },
    result: {},
    issues: [{ code: 'TOO_BIG', level: 'warn', message: 'The parts do not fit the sheets (300 × 200 mm).', fixes: [] }],
    layout: {
      width: 620, height: 200,
      sheets: [{ x: 0, y: 0, w: 300, h: 200, label: 'Sheet 1 of 2' }, { x: 320, y: 0, w: 300, h: 200, label: 'Sheet 2 of 2' }],
      items: [{ pt: part('WALL', 50), w: 50, h: 50, ox: 5, oy: 5 }, { pt: part('BASE', 50), w: 50, h: 50, ox: 330, oy: 20 }],
    },
    sheets: 2, fits: false, scale: 0.5,
  });
  assert.deepEqual(drawn.sheets.map((s) => [s.label, s.warn]), [['Sheet 1 of 2', true], ['Sheet 2 of 2', true]]);
  assert.deepEqual(drawn.items.map((i) => [i.sheet, i.x, i.y]), [[0, 5, 5], [1, 10, 20]]);
  assert.equal(drawn.fit, '2 sheets · Resized to 50% · Does not fit');
});
