// The hinge box section as its engine commands answer it. Until the hinge box engine is part of the
// program, the editor keeps working on the record (history, autosave, project files) and the canvas
// shows the empty bed with a note in place of the layout.
import type { Bridge, CommandError } from '../bridge';
import type { Arranged, PanelSpec, Params, SectionEngine } from '../editor/engine';

const isUnknownCommand = (failure: unknown): boolean =>
  typeof (failure as CommandError)?.message === 'string' && (failure as CommandError).message.startsWith('Unknown command');

// The few fields the editor can offer while the engine is absent; the engine's own panel list
// replaces them as soon as it answers.
const INTERIM_PANELS: PanelSpec[] = [
  { id: 'dimensions', title: 'Dimensions', fields: [
    { key: 'W', label: 'Width', kind: 'length', step: 1, min: 10, max: 3000 },
    { key: 'D', label: 'Depth', kind: 'length', step: 1, min: 10, max: 3000 },
    { key: 'H', label: 'Height', kind: 'length', step: 1, min: 5, max: 3000 },
    { key: 'R', label: 'Corner radius', kind: 'length', step: 0.5, min: 0, max: 1500 },
  ] },
  { id: 'sheet', title: 'Sheet', fields: [
    { key: 'bedW', label: 'Bed width', kind: 'length', step: 10, min: 50, max: 3000 },
    { key: 'bedH', label: 'Bed height', kind: 'length', step: 10, min: 50, max: 3000 },
    { key: 'gap', label: 'Spacing', kind: 'length', step: 0.5, min: 0, max: 50 },
  ] },
];

const INTERIM_DEFAULTS: Params = { name: 'Untitled box', shape: 'rect', W: 140, D: 90, H: 70, R: 24, bedW: 600, bedH: 400, gap: 5 };

const num = (params: Params, key: string, fallback: number): number =>
  typeof params[key] === 'number' && Number.isFinite(params[key]) ? (params[key] as number) : fallback;

export function hingeBoxEngine(bridge: Bridge, engineReady: boolean): SectionEngine {
  const call = <T>(command: string, args: Record<string, unknown>) => bridge.invoke<T>(command, args);
  return {
    product: 'hinge-box',
    noun: 'box',
    autosaveKey: 'corvane-v1',
    missing: engineReady ? '' : 'The hinge box engine is not part of this build yet, so no parts are drawn. Your settings are kept.',
    defaults: async () => (engineReady ? call<Params>('hingebox_defaults', {}) : { ...INTERIM_DEFAULTS }),
    panels: async () => (engineReady ? call<PanelSpec[]>('hingebox_panels', {}) : INTERIM_PANELS),
    async arrange(params) {
      if (engineReady) return call<Arranged>('hingebox_arrange', { params });
      const w = num(params, 'bedW', 600);
      const h = num(params, 'bedH', 400);
      return { sheets: [{ w, h, label: `Laser bed ${w} × ${h}` }], items: [], issues: [], summary: 'Parts 0', fit: '', thickness: 3 };
    },
    baseName: (params) => {
      const name = typeof params.name === 'string' ? params.name : '';
      if (name && name !== 'Untitled box') return name;
      const r = (v: number) => Math.floor(v + 0.5);
      return `hingebox-${r(num(params, 'W', 0))}x${r(num(params, 'D', 0))}x${r(num(params, 'H', 0))}-${r(num(params, 'T', 3))}mm`;
    },
    async exportSvg(params) {
      if (!engineReady) throw { kind: 'unavailable', message: 'Exporting needs the hinge box engine, which is not part of this build yet.' };
      return call<string>('hingebox_export', { params, format: 'svg' });
    },
    async projectText(params, units) {
      try {
        return await call<string>('project_write', { product: 'hinge-box', version: 1, params, units });
      } catch (failure) {
        if (!isUnknownCommand(failure)) throw failure;
        return JSON.stringify({ app: 'Corvane', product: 'hinge-box', version: 1, units, params }, null, 2);
      }
    },
    async readProject(text) {
      try {
        return await call<{ params: Params; units: string }>('project_read', { text, product: 'hinge-box' });
      } catch (failure) {
        if (!isUnknownCommand(failure)) throw failure;
        const parsed = JSON.parse(text) as { product?: unknown; params?: unknown; units?: unknown };
        if (parsed.product !== 'hinge-box' || typeof parsed.params !== 'object' || parsed.params === null)
          throw { kind: 'invalid', message: 'That file is not a Corvane hinge box project.' };
        return { params: { ...INTERIM_DEFAULTS, ...(parsed.params as Params) }, units: parsed.units === 'in' ? 'in' : 'mm' };
      }
    },
  };
}

// Whether the program carries the hinge box engine: one cheap call answers it.
export async function hasHingeBoxEngine(bridge: Bridge): Promise<boolean> {
  try {
    await bridge.invoke('hingebox_defaults', {});
    return true;
  } catch (failure) {
    return !isUnknownCommand(failure);
  }
}
