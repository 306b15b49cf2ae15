import { test } from 'node:test';
import assert from 'node:assert/strict';
import { calibrationLine, materialSummary, withLaserCell } from './materials';

test('a material reads its thickness and kerf in the design\'s units, both kerfs when they differ', () => {
  assert.equal(materialSummary({ id: 'my-a', name: 'Oak', T: 3.1, kx: 0.2 }, 'mm'), '3.1 mm · kerf 0.2 mm');
  assert.equal(materialSummary({ id: 'my-a', name: 'Oak', T: 3.175, kx: 0.15, ky: 0.18 }, 'in'), '0.125 in · kerf 0.006 in / 0.007 in');
});

test('the calibration line says whether and how the material was tested', () => {
  assert.equal(calibrationLine({ id: 'my-a', name: 'Oak', T: 3, kx: 0.2 }, 'mm'), 'Not tested on your machine: these values are an estimate.');
  assert.equal(calibrationLine({ id: 'my-a', name: 'Oak', T: 3, kx: 0.2, calibration: { date: '2025-02-03T10:00', kx: 0.19, ky: 0.21, hingeRadius: 12 } }, 'mm'),
    'Tested on your machine 2025-02-03: kerf 0.19 mm / 0.21 mm, hinge bends to 12 mm radius.');
  assert.equal(calibrationLine({ id: 'my-a', name: 'Oak', T: 3, kx: 0.2, calibration: { date: '2025-02-03' } }, 'mm'), 'Tested on your machine 2025-02-03.');
});

test('a laser cell typed in sets its number, an empty or unreadable one clears it, and an empty row goes', () => {
  const cases: [Parameters<typeof withLaserCell>, ReturnType<typeof withLaserCell>][] = [
    [[undefined, 'cut', 'speed', '12.5'], { cut: { speed: 12.5 } }],
    [[{ cut: { speed: 12.5 } }, 'cut', 'power', ' 60 '], { cut: { speed: 12.5, power: 60 } }],
    [[{ cut: { speed: 12.5, power: 60 } }, 'cut', 'speed', ''], { cut: { power: 60 } }],
    [[{ cut: { power: 60 }, score: { speed: 300 } }, 'cut', 'power', 'fast'], { score: { speed: 300 } }],
    [[{ engrave: { passes: 2 } }, 'engrave', 'passes', '3'], { engrave: { passes: 3 } }],
  ];
  for (const [args, expected] of cases) assert.deepEqual(withLaserCell(...args), expected, JSON.stringify(args));
});
