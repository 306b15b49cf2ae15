// The hinge box section on its engine commands. The engine owns the record, what a change implies,
// the build, the checks and their fixes, which fields show, the sizes, presets, drawings and files;
// this adapter only carries them to the editor.
import type { Bridge } from '../bridge';
import type { Choices, Params, SectionEngine, SectionPreset, StandardSize, Toasted } from '../editor/engine';
import { base64FromBytes, bytesFromBase64 } from '../platform';
import { toUpdated, type EngineUpdate } from './arranged';
import { hingePanels, type EngineField } from './panels';

export function hingeBoxEngine(bridge: Bridge): SectionEngine {
  const call = <T>(command: string, args: Record<string, unknown>) => bridge.invoke<T>(command, args);
  const merge = (stored: Params) => call<Params>('hingebox_merge', { stored });
  // Static tables and drawings are asked for once. The choices carry the field table the panels are
  // made from.
  let choices: Promise<Choices & { fields: EngineField[] }> | null = null;
  const loadChoices = () => {
    choices ??= call<Choices & { fields: EngineField[] }>('hingebox_choices', {});
    choices.catch(() => (choices = null));
    return choices;
  };
  const rails = new Map<string, Promise<string>>();
  return {
    product: 'hinge-box',
    title: 'Hinge box',
    noun: 'box',
    autosaveKey: 'corvane-v1',
    version: 1,
    missing: '',
    // The defaults themselves (no change to nothing): an empty stored record would read as an old
    // one, cut as single lines.
    defaults: () => call<Params>('hingebox_edit', { change: {} }),
    panels: async () => hingePanels((await loadChoices()).fields),
    choices: loadChoices,
    merge,
    async update(params, change, material) {
      const answer = await call<EngineUpdate>('hingebox_update', {
        params, ...(change ? { change } : {}), ...(material ? { material } : {}),
      });
      return toUpdated(answer);
    },
    fix: (params, code, fix) => call<Params>('hingebox_fix', { params, code, fix }),
    autofix: (params) => call<{ params: Params; applied: unknown[] }>('hingebox_autofix', { params }),
    randomise: (params, seed, locked) => call<{ params: Params; message: string }>('hingebox_randomise', { params, seed, locked }),
    fitHinge: (params) => call<Toasted>('hingebox_fit_hinge', { params }),
    shuffleHinge: (params, seed) => call<Toasted>('hingebox_shuffle_hinge', { params, seed }),
    patternDiagram: (params) => call<{ svg: string; width: number } | null>('hingebox_pattern_diagram', { params }),
    rail(rail, value) {
      const key = `${rail}-${value}`;
      let drawing = rails.get(key);
      if (!drawing) {
        drawing = call<string>('hingebox_rail', { rail, value });
        drawing.catch(() => rails.delete(key));
        rails.set(key, drawing);
      }
      return drawing;
    },
    sizes: () => call<StandardSize[]>('hingebox_sizes', {}),
    applySize: (params, id) => call<Params>('hingebox_apply_size', { params, id }),
    presets: () => call<SectionPreset[]>('hingebox_presets', {}),
    presetThumbnail: (id) => call<string>('hingebox_preset_thumbnail', { id }),
    thumbnail: (params) => call<string>('hingebox_thumbnail', { params }),
    baseName: (params) => {
      const name = typeof params.name === 'string' ? params.name : '';
      return name && name !== 'Untitled box' ? name : 'hingebox';
    },
    async exportFile(params, request = { format: 'svg' }) {
      const file = await call<{ name: string; data: string; mime: string; count?: number; notes?: string[] }>('hingebox_export', { params, ...request });
      return { name: file.name, data: bytesFromBase64(file.data), mime: file.mime, count: file.count, notes: file.notes };
    },
    async partsList(params) {
      const file = await call<{ name: string; text: string; mime: string }>('hingebox_parts_list', { params });
      return { name: file.name, data: new TextEncoder().encode(file.text), mime: file.mime };
    },
    // The section project as the project writer makes it, under the cleaned save name.
    async projectFile(params, baseName) {
      const [file, saveName] = await Promise.all([
        call<{ text: string }>('project_text', { product: 'hinge-box', version: 1, params }),
        call<{ name: string }>('project_save_name', { base: baseName }),
      ]);
      return { text: file.text, name: saveName.name };
    },
    // The project reader recognises every kind of project; only the hinge box's own opens here, and
    // another section's is handed over to it.
    async readProject(name, bytes) {
      const opened = await call<{ section?: string; params?: Params; handoff?: string; message?: string; fonts?: number }>('project_open', {
        fileName: name, section: 'hinge', data: base64FromBytes(bytes),
      });
      if (opened.handoff && opened.message) throw { kind: 'handoff', section: opened.handoff, message: opened.message };
      if (opened.section !== 'hinge' || !opened.params) throw { kind: 'invalid', message: 'This build of Corvane opens hinge box projects only.' };
      return { params: await merge(opened.params), fonts: opened.fonts ?? 0 };
    },
    async takeOpened() {
      const taken = await call<{ name: string; params: Params } | null>('handoff_take', { section: 'hinge' });
      return taken ? { params: await merge(taken.params), name: taken.name } : null;
    },
  };
}
