import { test } from 'node:test';
import assert from 'node:assert/strict';
import { hingePanels, type EngineField } from './panels';

const field = (key: string, section: string, extra: Partial<EngineField> = {}): EngineField =>
  ({ key, section, label: key, kind: 'length', min: 1, max: 500, step: 0.5, ...extra });

test('the panels take every field from the engine, in the panel order, without restating it', () => {
  const fields = [field('tabW', 'joints'), field('split', 'joints', { kind: 'choice', numeric: true, options: [] }), field('slotClr', 'joints', { min: -0.5 })];
  const joints = hingePanels(fields).find((panel) => panel.id === 'joints');
  assert.deepEqual(joints?.fields.map((field) => field.key), ['tabW', 'slotClr', 'split']);
  assert.deepEqual(joints?.fields[0], { key: 'tabW', label: 'tabW', kind: 'length', min: 1, max: 500, step: 0.5 });
  assert.equal(joints?.title, 'Joints & Fit');
});

test('a field of the table that names a panel but is not laid out comes last on it', () => {
  const panels = hingePanels([field('W', 'dimensions'), field('depthNew', 'dimensions')]);
  assert.deepEqual(panels.find((panel) => panel.id === 'dimensions')?.fields.map((field) => field.key), ['W', 'depthNew']);
  assert.deepEqual(panels.find((panel) => panel.id === 'lid')?.fields, []);
});
