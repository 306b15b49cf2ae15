import { test } from 'node:test';
import assert from 'node:assert/strict';
import { presetGroup } from './engine';
import { dottedChange, fieldSpec, railFields, schemaPanels, viewForm, type GeneratorSchema, type SchemaField } from './schema';

const shape: SchemaField = {
  kind: 'choice', key: 'shape', label: 'Shape', rail: true, control: 'dropdown',
  options: [{ v: 'round', text: 'Round' }, { v: 'tag', text: 'Dog tag' }],
};
const schema: GeneratorSchema = {
  id: 'keychain', name: 'Keychain', version: 1, storageKey: 'corvane-gen-keychain-v1', defaults: { shape: 'round', ring: { d: 5 } }, presets: [],
  sections: [
    { id: 'design', title: 'Design', fields: [shape, { kind: 'text', key: 'text.name', label: 'Name', maxLength: 24, placeholder: 'Your name' }] },
    { id: 'ring', title: 'Ring', open: false, fields: [
      { kind: 'number', key: 'ring.d', label: 'Hole', unit: 'mm', min: 2, max: 12, step: 0.5 },
      { kind: 'number', key: 'ring.clearance', label: 'Clearance', unit: 'mm', advanced: true },
      { kind: 'number', key: 'angle', label: 'Angle', unit: '°', min: 0, max: 90, int: true },
    ] },
  ],
};

test('schema fields become the dock’s fields: lengths follow the unit, sliders need a range, the engine picks the control', () => {
  const [ring, clearance, angle] = schema.sections[1].fields.map(fieldSpec);
  assert.deepEqual(ring, { key: 'ring.d', label: 'Hole', kind: 'length', slider: true, min: 2, max: 12, step: 0.5 });
  assert.deepEqual(clearance, { key: 'ring.clearance', label: 'Clearance', advanced: true, kind: 'length', slider: false });
  assert.deepEqual(angle, { key: 'angle', label: 'Angle', kind: 'number', slider: true, unit: '°', min: 0, max: 90, step: 1 });
  const sizes = fieldSpec({ kind: 'choice', key: 'n', label: 'N', control: 'segmented', options: [{ v: 1, text: 'One' }, { v: 2, text: 'Two' }] });
  assert.equal(sizes.control, 'segmented');
  assert.equal(sizes.numeric, true);
  assert.equal(fieldSpec({ kind: 'choice', key: 'c', label: 'C', options: [] }).control, 'dropdown');
  assert.equal(fieldSpec({ kind: 'toggle', key: 'b', label: 'B' }).kind, 'flag');
  assert.equal(fieldSpec({ kind: 'number', key: 'seed', label: 'Pattern', min: 1, max: 9999, int: true, random: true }).random, true);
  assert.equal(fieldSpec({ kind: 'text', key: 't', label: 'T', multiline: true }).multiline, true);
});

test('the panels leave the picker choices to the rail and keep closed sections closed', () => {
  const panels = schemaPanels(schema);
  assert.deepEqual(panels.map((p) => [p.id, p.open, p.fields.map((f) => f.key)]),
    [['design', undefined, ['text.name']], ['ring', false, ['ring.d', 'ring.clearance', 'angle']]]);
  assert.deepEqual(railFields(schema).map((f) => f.key), ['shape']);
});

test('the engine’s view hides every field it does not list and carries labels, options and notes', () => {
  const keys = ['shape', 'text.name', 'ring.d'];
  assert.equal(viewForm(undefined, keys), undefined);
  assert.deepEqual(viewForm({ visible: ['shape', 'ring.d'], labels: { 'ring.d': 'Hole width' }, options: { shape: ['round', 2] }, notes: { shape: 'Round only' } }, keys),
    { hidden: ['text.name'], labels: { 'ring.d': 'Hole width' }, options: { shape: ['round', '2'] }, notes: { shape: 'Round only' } });
});

test('a preset’s library category is its own, else the text of its first picker choice', () => {
  assert.equal(presetGroup(schema, { id: 'a', name: 'A', category: 'Pets', params: { shape: 'tag' } }), 'Pets');
  assert.equal(presetGroup(schema, { id: 'b', name: 'B', params: { shape: 'tag' } }), 'Dog tag');
  assert.equal(presetGroup(schema, { id: 'c', name: 'C', params: {} }), 'Round');
});

test('a change reaches the engine as dotted keys, leaving the rest of an object alone', () => {
  assert.deepEqual(dottedChange({ ring: { d: 5, at: { x: 1 } }, shape: 'tag', layers: {}, names: ['a'] }),
    { 'ring.d': 5, 'ring.at.x': 1, shape: 'tag', layers: {}, names: ['a'] });
});
