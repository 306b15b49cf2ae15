// The hinge box section on its engine commands. The engine owns the record, the build, the checks
// and their fixes, the sizes, presets and the files; this adapter only carries them to the editor.
import type { Bridge, CommandError } from '../bridge';
import type { Arranged, Params, SectionEngine, SectionPreset, StandardSize } from '../editor/engine';
import { bytesFromBase64 } from '../platform';
import { toArranged, type EngineArranged } from './arranged';
import { HINGE_PANELS } from './panels';

const isUnknownCommand = (failure: unknown): boolean =>
  typeof (failure as CommandError)?.message === 'string' && (failure as CommandError).message.startsWith('Unknown command');

export function hingeBoxEngine(bridge: Bridge): SectionEngine {
  const call = <T>(command: string, args: Record<string, unknown>) => bridge.invoke<T>(command, args);
  const merge = (stored: Params) => call<Params>('hingebox_merge', { stored });
  let editCommand = true;
  return {
    product: 'hinge-box',
    noun: 'box',
    autosaveKey: 'corvane-v1',
    missing: '',
    // The defaults themselves: an empty stored record would read as an old one (single-line cuts).
    defaults: async () => (await call<EngineArranged>('hingebox_build', {})).params,
    panels: async () => HINGE_PANELS,
    merge,
    async arrange(params): Promise<Arranged> {
      return toArranged(await call<EngineArranged>('hingebox_arrange', { params }));
    },
    // The engine applies what a change implies (pill radius, honeycomb cells, custom material); a
    // program without that command takes the change as it is.
    async edit(params, change) {
      if (editCommand) {
        try {
          return await call<Params>('hingebox_edit', { params, change });
        } catch (failure) {
          if (!isUnknownCommand(failure)) throw failure;
          editCommand = false;
        }
      }
      return merge({ ...params, ...change });
    },
    fix: (params, code, fix) => call<Params>('hingebox_fix', { params, code, fix }),
    autofix: (params) => call<{ params: Params; applied: unknown[] }>('hingebox_autofix', { params }),
    randomise: (params, seed) => call<{ params: Params; message: string }>('hingebox_randomise', { params, seed }),
    sizes: () => call<StandardSize[]>('hingebox_sizes', {}),
    applySize: (params, id) => call<Params>('hingebox_apply_size', { params, id }),
    presets: () => call<SectionPreset[]>('hingebox_presets', {}),
    presetThumbnail: (id) => call<string>('hingebox_preset_thumbnail', { id }),
    baseName: (params) => {
      const name = typeof params.name === 'string' ? params.name : '';
      return name && name !== 'Untitled box' ? name : 'hingebox';
    },
    async exportFile(params) {
      const file = await call<{ name: string; data: string; mime: string }>('hingebox_export', { params, format: 'svg' });
      return { name: file.name, data: bytesFromBase64(file.data), mime: file.mime };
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
        const read = await call<{ params: Params; units: string }>('project_read', { text, product: 'hinge-box' });
        return { params: await merge(read.params), units: read.units };
      } catch (failure) {
        if (!isUnknownCommand(failure)) throw failure;
        const parsed = JSON.parse(text) as { product?: unknown; params?: unknown; units?: unknown };
        if (parsed.product !== 'hinge-box' || typeof parsed.params !== 'object' || parsed.params === null)
          throw { kind: 'invalid', message: 'That file is not a Corvane hinge box project.' };
        return { params: await merge(parsed.params as Params), units: parsed.units === 'in' ? 'in' : 'mm' };
      }
    },
  };
}
