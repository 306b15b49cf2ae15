// A generator's schema as the engine sends it, and the editor's panels made from it. The engine owns
// every rule (which control a choice uses, which fields show, which options can be picked); this only
// turns its answers into the shapes the editor's dock draws.
import type { FieldSpec, FormState, PanelSpec, Params } from '../editor/engine';

export interface SchemaOption {
  v: string | number;
  text: string;
  title?: string;
  input?: boolean;
}

export interface SchemaField {
  kind: 'number' | 'choice' | 'toggle' | 'text' | 'font' | 'image';
  key: string;
  label: string;
  help?: string;
  advanced?: boolean;
  unit?: string;
  min?: number;
  max?: number;
  step?: number;
  int?: boolean;
  options?: SchemaOption[];
  control?: 'segmented' | 'dropdown';
  rail?: boolean;
  placeholder?: string;
  maxLength?: number;
  multiline?: boolean;
  // A seed: the field offers a "New <label>" button.
  random?: boolean;
  accept?: string;
  // A font field's preview text when the design has none.
  sample?: string;
}

export interface SchemaSection {
  id: string;
  title: string;
  open?: boolean;
  help?: string;
  step?: string;
  fields: SchemaField[];
}

export interface SchemaPreset {
  id: string;
  name: string;
  note?: string;
  category?: string;
  tags?: string[];
}

export interface GeneratorSchema {
  id: string;
  name: string;
  version: number;
  storageKey: string;
  defaults: Params;
  sections: SchemaSection[];
  presets: SchemaPreset[];
  help?: { intro?: string[]; tips?: string[]; keywords?: string[] };
}

// What a record's view is in the engine's answer: the keys that show and what depends on the record.
export interface GeneratorView {
  visible: string[];
  labels?: Record<string, string>;
  options?: Record<string, (string | number)[]>;
  notes?: Record<string, string>;
}

// One row of the product picker.
export interface Product {
  product: string;
  generator?: string;
  name: string;
  icon: string;
  blurb: string;
  built: boolean;
  route: string;
  notBuilt?: string;
}

export const NOT_BUILT = 'Not in this build yet.';

const numericChoice = (field: SchemaField) => (field.options ?? []).length > 0 && (field.options ?? []).every((o) => typeof o.v === 'number');

// One schema field as the dock's field: lengths in millimetres follow the editor's unit.
export function fieldSpec(field: SchemaField): FieldSpec {
  const common = {
    key: field.key, label: field.label, ...(field.help ? { help: field.help } : {}), ...(field.advanced ? { advanced: true } : {}),
  };
  switch (field.kind) {
    case 'number':
      return {
        ...common, kind: field.unit === 'mm' ? 'length' : 'number', slider: field.min !== undefined && field.max !== undefined,
        ...(field.unit && field.unit !== 'mm' ? { unit: field.unit } : {}),
        ...(field.min !== undefined ? { min: field.min } : {}), ...(field.max !== undefined ? { max: field.max } : {}),
        ...(field.step !== undefined ? { step: field.step } : field.int ? { step: 1 } : {}),
        ...(field.random ? { random: true } : {}),
      };
    case 'choice':
      return {
        ...common, kind: 'choice', control: field.control ?? 'dropdown', ...(numericChoice(field) ? { numeric: true } : {}),
        options: (field.options ?? []).map((o) => ({ value: String(o.v), label: o.text, ...(o.title ? { title: o.title } : {}) })),
      };
    case 'toggle':
      return { ...common, kind: 'flag' };
    case 'font':
      return { ...common, kind: 'font', ...(field.sample ? { sample: field.sample } : {}) };
    case 'image':
      return { ...common, kind: 'image', ...(field.accept ? { accept: field.accept } : {}) };
    default:
      return {
        ...common, kind: 'text', ...(field.placeholder ? { placeholder: field.placeholder } : {}),
        ...(field.maxLength ? { maxLength: field.maxLength } : {}), ...(field.multiline ? { multiline: true } : {}),
      };
  }
}

// The dock's panels: every section with its fields, except the choices shown as pickers above the canvas.
export function schemaPanels(schema: GeneratorSchema): PanelSpec[] {
  return schema.sections.map((section) => ({
    id: section.id, title: section.title, ...(section.help ? { help: section.help } : {}), ...(section.open === false ? { open: false } : {}),
    fields: section.fields.filter((field) => !field.rail).map(fieldSpec),
  }));
}

// The choices shown as pickers above the canvas, in schema order.
export const railFields = (schema: GeneratorSchema): SchemaField[] =>
  schema.sections.flatMap((section) => section.fields.filter((field) => field.kind === 'choice' && field.rail));

export const schemaKeys = (schema: GeneratorSchema): string[] => schema.sections.flatMap((section) => section.fields.map((field) => field.key));

// The engine's view of a record as the dock's form: every schema field it does not list is hidden.
export function viewForm(view: GeneratorView | undefined, keys: readonly string[]): FormState | undefined {
  if (!view) return undefined;
  const visible = new Set(view.visible);
  const options = Object.fromEntries(Object.entries(view.options ?? {}).map(([key, values]) => [key, values.map(String)]));
  return { hidden: keys.filter((key) => !visible.has(key)), labels: view.labels ?? {}, options, notes: view.notes ?? {} };
}

const isPlainObject = (value: unknown): value is Params => typeof value === 'object' && value !== null && !Array.isArray(value);

// A change as the generator commands take it: one dotted key per value set ({ring: {d: 5}} →
// {"ring.d": 5}), so a change inside an object leaves the object's other keys as they are.
export function dottedChange(change: Params, prefix = ''): Params {
  const out: Params = {};
  for (const [key, value] of Object.entries(change)) {
    const path = prefix ? `${prefix}.${key}` : key;
    if (isPlainObject(value) && Object.keys(value).length > 0) Object.assign(out, dottedChange(value, path));
    else out[path] = value;
  }
  return out;
}
