import { test } from 'node:test';
import assert from 'node:assert/strict';
import { vectorSwitches, withMachine, type ExportSettings } from './export';

const stored: ExportSettings = { machine: 'custom', bedW: 600, bedH: 400, format: 'svg' };

test('export switches: merge stays on unless stored off, hairlines only for SVG and PDF, inches only for DXF', () => {
  const cases: [Partial<ExportSettings>, string, { mirror: boolean; hairline: boolean; merge: boolean; inches?: boolean }][] = [
    [{}, 'svg', { mirror: false, hairline: false, merge: true }],
    [{ merge: false, mirror: true, hairline: true }, 'svg', { mirror: true, hairline: true, merge: false }],
    [{ hairline: true }, 'pdf', { mirror: false, hairline: true, merge: true }],
    [{ hairline: true, inches: true }, 'dxf', { mirror: false, hairline: false, merge: true, inches: true }],
    [{ inches: true }, 'svg', { mirror: false, hairline: false, merge: true }],
    [{ merge: 'no' as unknown as boolean, mirror: 1 as unknown as boolean }, 'svg', { mirror: false, hairline: false, merge: true }],
  ];
  for (const [settings, format, expected] of cases) assert.deepEqual(vectorSwitches({ ...stored, ...settings }, format), expected, JSON.stringify([settings, format]));
});

test('a machine chosen as the preference brings its own format; the export dialog only one it writes', () => {
  const machines = [{ id: 'm1', name: 'Diode', bedW: 400, bedH: 400, format: 'lbrn2' }];
  assert.deepEqual(withMachine(stored, 'm1', machines, null), { ...stored, machine: 'm1', bedW: 400, bedH: 400, format: 'lbrn2' });
  assert.equal(withMachine(stored, 'm1', machines, ['svg', 'png']).format, 'svg');
  assert.equal(withMachine(stored, 'gone', machines, null).machine, 'custom');
});
