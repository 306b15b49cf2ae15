import { test } from 'node:test';
import assert from 'node:assert/strict';
import { arrangeSheets, fitView, pinchView, rulerStep, rulerTicks, zoomAt, zoomLabel } from './view';

test('zoom labels against 96 px to the inch', () => {
  const cases: [number, string][] = [[2, '53%'], [96 / 25.4, '100%'], [0.2, '5%'], [80, '2117%']];
  for (const [z, label] of cases) assert.equal(zoomLabel(z), label);
});

test('a 600 x 400 bed fits a 1000 x 700 canvas between the bands', () => {
  const view = fitView({ w: 600, h: 400 }, { w: 1000, h: 700 });
  assert.equal(view.z, 1.465);
  assert.ok(Math.abs(view.tx - 60.5) < 1e-9);
  assert.ok(Math.abs(view.ty - 62) < 1e-9);
});

test('zooming keeps the design point under the pointer and stops at 80 px/mm', () => {
  const before = { z: 2, tx: 40, ty: 40 };
  const after = zoomAt(before, 1.6, 300, 200);
  const designX = (300 - before.tx) / before.z;
  assert.ok(Math.abs((300 - after.tx) / after.z - designX) < 1e-9);
  assert.equal(zoomAt({ z: 70, tx: 0, ty: 0 }, 2, 10, 10).z, 80);
  assert.equal(zoomAt({ z: 0.3, tx: 0, ty: 0 }, 0.1, 10, 10).z, 0.2);
});

test('ruler steps in millimetres and inches', () => {
  assert.deepEqual(rulerStep(2, 'mm'), { major: 50, minor: 10 });
  assert.deepEqual(rulerStep(10, 'mm'), { major: 5, minor: 1 });
  assert.deepEqual(rulerStep(2, 'in'), { major: 25.4, minor: 6.35 });
  const ticks = rulerTicks(2, 40, 0, 240, rulerStep(2, 'mm'));
  assert.deepEqual(ticks.filter((t) => t.major).map((t) => t.mm), [0, 50, 100]);
  assert.equal(ticks[0].mm, -20, 'ticks start at the ruler’s left edge, left of the origin');
});

test('several sheets take the grid that shows them largest', () => {
  const wide = arrangeSheets([{ w: 600, h: 400 }, { w: 600, h: 400 }], { w: 1000, h: 900 });
  assert.deepEqual(wide.placed.map((p) => [p.x, p.y]), [[0, 0], [0, 430]]);
  const flat = arrangeSheets([{ w: 300, h: 200 }, { w: 300, h: 200 }], { w: 1600, h: 500 });
  assert.deepEqual(flat.area, { w: 630, h: 200 });
});

test('two fingers zoom by the ratio of their distances and carry the design point under their midpoint', () => {
  const view = { z: 2, tx: 40, ty: 40 };
  const cases = [
    { a0: { x: 100, y: 100 }, b0: { x: 200, y: 100 }, a1: { x: 50, y: 100 }, b1: { x: 250, y: 100 }, z: 4 },
    { a0: { x: 100, y: 100 }, b0: { x: 200, y: 200 }, a1: { x: 130, y: 90 }, b1: { x: 230, y: 190 }, z: 2 },
    { a0: { x: 300, y: 300 }, b0: { x: 400, y: 300 }, a1: { x: 340, y: 320 }, b1: { x: 365, y: 320 }, z: 0.5 },
    { a0: { x: 0, y: 0 }, b0: { x: 10, y: 0 }, a1: { x: 0, y: 0 }, b1: { x: 1000, y: 0 }, z: 80 },
    { a0: { x: 5, y: 5 }, b0: { x: 5, y: 5 }, a1: { x: 15, y: 25 }, b1: { x: 15, y: 25 }, z: 2 },
  ];
  for (const { a0, b0, a1, b1, z } of cases) {
    const after = pinchView(view, a0, b0, a1, b1);
    assert.ok(Math.abs(after.z - z) < 1e-9, `zoom ${after.z}, expected ${z}`);
    const m0 = { x: (a0.x + b0.x) / 2, y: (a0.y + b0.y) / 2 };
    const m1 = { x: (a1.x + b1.x) / 2, y: (a1.y + b1.y) / 2 };
    const design = { x: (m0.x - view.tx) / view.z, y: (m0.y - view.ty) / view.z };
    assert.ok(Math.abs(after.tx + design.x * after.z - m1.x) < 1e-9);
    assert.ok(Math.abs(after.ty + design.y * after.z - m1.y) < 1e-9);
  }
  assert.equal(cases.length, 5);
});
