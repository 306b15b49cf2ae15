// Any generator on the generic engine commands. The engine owns the record, what a change implies,
// the build, checks and fixes, which fields show and which options can be picked, presets, drawings
// and files; this adapter only carries them to the editor, with the generator's id on every call.
import type { Bridge } from '../bridge';
import type { AssemblyStep, Choices, Params, SectionEngine, SectionPreset } from '../editor/engine';
import { toArranged, type EngineUpdate } from '../hingebox/arranged';
import { base64FromBytes, bytesFromBase64 } from '../platform';
import { dottedChange, railFields, schemaKeys, schemaPanels, viewForm, type GeneratorSchema, type GeneratorView, type Product } from './schema';

// The generator update answer: the hinge box's layout keys with the engine's view of the record.
interface GeneratorUpdate extends EngineUpdate {
  view?: GeneratorView;
  toast?: string;
  notice?: string;
  ms?: number;
  assembly?: AssemblyStep[];
}

interface StoredPreset {
  id: string;
  name: string;
  note?: string;
  category?: string;
  tags?: string[];
  params: Params;
}


type SchemaWithChoices = GeneratorSchema & { choices?: Partial<Choices>; lockable?: string[] };

const LOCKABLE_KINDS = new Set(['number', 'choice', 'toggle', 'font']);

// The lists the shared editor pieces read; the engine's own when its schema carries them.
function generatorChoices(schema: SchemaWithChoices): Choices {
  const lockable = schema.lockable ??
    schema.sections.flatMap((s) => s.fields.filter((f) => LOCKABLE_KINDS.has(f.kind)).map((f) => f.key));
  return {
    patterns: [], styles: [], layers: [], materials: [], sheets: [], autoFitHelp: '', machines: [], ...schema.choices, lockable,
  };
}

// A preset's group: its category, else the text of its first picker's choice.
export function presetGroup(schema: GeneratorSchema, preset: StoredPreset): string {
  if (preset.category) return preset.category;
  const rail = railFields(schema)[0];
  if (!rail) return '';
  const value = String(preset.params[rail.key] ?? schema.defaults[rail.key] ?? '');
  return rail.options?.find((o) => String(o.v) === value)?.text ?? '';
}

const CANCELLED = { kind: 'cancelled', message: 'Batch cancelled' };
// How often a running batch is asked how far it got.
const BATCH_POLL_MS = 150;

// Builds count as slow above 30 ms; requests then wait for 150 ms of quiet.
export const GENERATOR_PACE = { slowMs: 30, pauseMs: 150 };

export function generatorEngine(bridge: Bridge, schema: SchemaWithChoices): SectionEngine {
  const id = schema.id;
  // Updates are numbered on this editor's own channel, so the engine skips an arrangement that a newer
  // request replaced.
  const channel = `${id}-${Math.random().toString(36).slice(2)}`;
  let job = 0;
  const call = <T>(command: string, args: Record<string, unknown>) => bridge.invoke<T>(command, { id, ...args });
  const keys = schemaKeys(schema);
  const toUpdated = (answer: GeneratorUpdate) => {
    const form = viewForm(answer.view, keys);
    return {
      params: answer.params ?? null,
      arranged: { ...toArranged(answer), ...(form ? { form } : {}), ...(answer.assembly ? { assembly: answer.assembly } : {}) },
      ...(answer.toast ? { toast: answer.toast } : {}), ...(typeof answer.ms === 'number' ? { buildMs: answer.ms } : {}),
    };
  };
  const merge = async (stored: Params) => (await call<GeneratorUpdate>('generator_update', { params: stored, v: schema.version })).params ?? stored;
  const drawings = new Map<string, Promise<string>>();
  // Drawings are asked for once per page; a failed one is asked for again next time.
  const drawing = (key: string, ask: () => Promise<{ svg: string }>) => {
    let drawn = drawings.get(key);
    if (!drawn) {
      drawn = ask().then((answer) => answer.svg);
      drawn.catch(() => drawings.delete(key));
      drawings.set(key, drawn);
    }
    return drawn;
  };
  let presets: Promise<SectionPreset[]> | null = null;
  return {
    product: id,
    title: schema.name,
    noun: 'design',
    autosaveKey: schema.storageKey,
    version: schema.version,
    missing: '',
    defaults: async () => schema.defaults,
    panels: async () => schemaPanels(schema),
    choices: async () => generatorChoices(schema),
    merge,
    restore: async (stored) => (await call<GeneratorUpdate>('generator_update', { params: stored, v: schema.version, load: true })).params ?? stored,
    pace: GENERATOR_PACE,
    update: async (params, change, material) => toUpdated(await call<GeneratorUpdate>('generator_update', {
      params, job: { channel, id: (job += 1) }, ...(change ? { change: dottedChange(change) } : {}), ...(material ? { material } : {}),
    })),
    fix: async (params, code, fix) => (await call<{ params: Params }>('generator_fix', { params, code, fix })).params,
    autofix: (params) => call<{ params: Params; applied: unknown[] }>('generator_autofix', { params }),
    randomise: (params, seed, locked) => call<{ params: Params; message: string }>('generator_randomise', { params, seed, locked }),
    rail: (key, value) => drawing(`rail ${key} ${value}`, () => call('generator_rail', { key, value })),
    sizes: async () => [],
    applySize: async (params) => params,
    presets() {
      presets ??= call<{ presets: StoredPreset[] }>('generator_presets', {}).then((answer) => answer.presets.map((p) => ({
        id: p.id, name: p.name, note: p.note ?? '', group: presetGroup(schema, p), params: p.params, ...(p.tags ? { tags: p.tags } : {}),
      })));
      presets.catch(() => (presets = null));
      return presets;
    },
    presetThumbnail: (preset) => drawing(`preset ${preset}`, () => call('generator_preset_thumbnail', { preset })),
    thumbnail: async () => '',
    baseName: () => id,
    async exportFile(params, request = { format: 'svg' }) {
      const file = await call<{ name: string; data: string; mime: string; count?: number; notes?: string[] }>('generator_export', { params, ...request });
      return { name: file.name, data: bytesFromBase64(file.data), mime: file.mime, count: file.count, notes: file.notes };
    },
    async partsList(params) {
      const file = await call<{ name: string; text: string; mime: string }>('generator_parts_list', { params });
      return { name: file.name, data: new TextEncoder().encode(file.text), mime: file.mime };
    },
    batchPhotos: schema.sections.some((s) => s.fields.some((f) => f.kind === 'image')),
    batch(params, names, progress, photos) {
      const batchJob = `${channel}-batch-${(job += 1)}`;
      let finished = false;
      let cancelled = false;
      const file = call<{ name: string; data: string; mime: string; count: number; status: string }>('generator_batch', {
        params, csv: names, format: 'svg', job: batchJob, ...(photos ? { photos } : {}),
      }).then((made) => {
        // A Cancel that came before the engine started the batch still wins.
        if (cancelled) throw CANCELLED;
        return { name: made.name, data: bytesFromBase64(made.data), mime: made.mime, count: made.count, status: made.status };
      }).finally(() => (finished = true));
      (async () => {
        while (!finished) {
          await new Promise((done) => setTimeout(done, BATCH_POLL_MS));
          const seen = await bridge.invoke<{ done: number; rows: number; running: boolean }>('generator_batch_progress', { job: batchJob }).catch(() => null);
          if (seen?.running && !finished) progress(seen.done, seen.rows);
        }
      })();
      return {
        file,
        cancel() {
          cancelled = true;
          bridge.invoke('generator_batch_progress', { job: batchJob, cancel: true }).catch(() => undefined);
        },
      };
    },
    async projectFile(params, baseName) {
      const [file, saveName] = await Promise.all([
        bridge.invoke<{ text: string }>('project_text', { product: id, version: schema.version, params }),
        bridge.invoke<{ name: string }>('project_save_name', { base: baseName }),
      ]);
      return { text: file.text, name: saveName.name };
    },
    async takeOpened() {
      const taken = await bridge.invoke<{ name: string; params: Params } | null>('handoff_take', { section: id });
      return taken ? { params: await merge(taken.params), name: taken.name } : null;
    },
    async readProject(name, bytes) {
      const opened = await bridge.invoke<{ section?: string; params?: Params; handoff?: string; message?: string; fonts?: number }>('project_open', {
        fileName: name, section: id, data: base64FromBytes(bytes),
      });
      // Another section's project opens in its own editor.
      if (opened.handoff) throw { kind: 'handoff', section: opened.handoff, message: opened.message };
      if (opened.section !== id || !opened.params) throw { kind: 'invalid', message: `This is not a ${schema.name} project. Open it from its own editor in All products.` };
      return { params: await merge(opened.params), fonts: opened.fonts ?? 0 };
    },
  };
}

// The generator's schema, once per page; a failed load is asked for again next time.
const schemas = new Map<string, Promise<SchemaWithChoices>>();
export function loadSchema(bridge: Bridge, id: string): Promise<SchemaWithChoices> {
  let loaded = schemas.get(id);
  if (!loaded) {
    loaded = bridge.invoke<SchemaWithChoices>('generator_schema', { id });
    loaded.catch(() => schemas.delete(id));
    schemas.set(id, loaded);
  }
  return loaded;
}

// The product picker's rows in the engine's order, once per page.
let products: Promise<Product[]> | null = null;
export function loadProducts(bridge: Bridge): Promise<Product[]> {
  products ??= bridge.invoke<{ products: Product[] }>('generator_list', {}).then((list) => list.products);
  products.catch(() => (products = null));
  return products;
}
