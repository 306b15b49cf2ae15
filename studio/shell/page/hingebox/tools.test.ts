import { test } from 'node:test';
import assert from 'node:assert/strict';
import type { BendFigures } from '../editor/engine';
import { bendLines, estimateNote, verdictText } from './tools';

const bend = (verdict: BendFigures['verdict']): BendFigures => ({
  verdict, rN: 22.5, rMin: 14.456, wallLength: 409.372, wallHeight: 64, slitLength: 27.5, slitsPerColumn: 2, barLength: 12.25, barWidth: 1.7, columns: 60,
});

test('the verdict reads the radii in the display unit', () => {
  assert.equal(verdictText(bend('ok'), 'mm'), 'Bends safely. The corners need a 22.5 mm radius and this pattern should reach about 14.5 mm.');
  assert.equal(verdictText(bend('warn'), 'in'), 'Tight bend. The corners need 0.886 in, close to the estimated limit of 0.569 in. Cut a test strip first.');
  assert.match(verdictText(bend('err'), 'mm'), /^Likely to crack\. The corners need 22\.5 mm but the pattern only reaches about 14\.5 mm\./);
});

test('the analysis lists its figures in order', () => {
  assert.deepEqual(bendLines(bend('ok'), 'mm').map(([label]) => label), [
    'Corner bend radius (neutral)', 'Estimated minimum radius', 'Wall strip length', 'Wall height (between plates)',
    'Slit length (actual)', 'Slits per column', 'Torsion bar length × width', 'Hinge columns',
  ]);
  assert.equal(bendLines(bend('ok'), 'mm')[6][1], '12.3 mm × 1.7 mm');
});

test('the estimate counts as tested only on a calibrated material of the maker’s own', () => {
  const start = 'The minimum radius is an engineering estimate from torsion-bar strain. Estimate; tested on this material: ';
  const untested = `${start}no. Bend a test piece in your own material to check.`;
  const oak = { id: 'my-oak', name: 'Oak', T: 3, kx: 0.2 };
  const cases: [Parameters<typeof estimateNote>[0], 'mm' | 'in', string][] = [
    [undefined, 'mm', untested],
    [oak, 'mm', untested],
    [{ ...oak, calibration: {} }, 'mm', untested],
    [{ ...oak, calibration: { date: '2025-04-09T18:20:00Z', hingeRadius: 11.25 } }, 'mm', `${start}yes (2025-04-09, your test strip bent to R 11.3 mm).`],
    [{ ...oak, calibration: { date: '2025-04-09', hingeRadius: 25.4 } }, 'in', `${start}yes (2025-04-09, your test strip bent to R 1.000 in).`],
    [{ ...oak, calibration: { date: '2025-04-09', kx: 0.18 } }, 'mm', `${start}yes (2025-04-09).`],
  ];
  for (const [material, units, expected] of cases) assert.equal(estimateNote(material, units), expected);
});
