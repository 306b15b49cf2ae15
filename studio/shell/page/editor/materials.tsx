// "My materials": the user's own sheet materials, listed on the left and edited on the right, kept on
// this computer through the engine's material commands (which normalise every record).
import { useEffect, useState } from 'preact/hooks';
import { failureMessage, type Bridge } from '../bridge';
import { platform } from '../platform';
import type { Toaster } from '../toasts';
import type { Choices, Params } from './engine';
import { Modal } from './modal';

export interface UserMaterial {
  id: string;
  name: string;
  T: number;
  kx: number;
  ky?: number;
  minFeature?: number;
  like?: string;
  grain?: 'x' | 'y' | 'none';
  rotate?: 'any' | 'half' | 'none';
  spacing?: number;
  calibration?: { date?: string; kx?: number; ky?: number; clearance?: number; hingeRadius?: number };
  [key: string]: unknown;
}

export const MATERIALS_EVENT = 'corvane-materials';

// "<v> in" with three decimals, else millimetres to 0.001.
export function materialLength(mm: number, units: 'mm' | 'in'): string {
  return units === 'in' ? `${(mm / 25.4).toFixed(3)} in` : `${Math.round(mm * 1000) / 1000} mm`;
}

// "{T} · kerf {kx}" or "{T} · kerf {kx} / {ky}" when the two kerfs differ.
export function materialSummary(m: UserMaterial, units: 'mm' | 'in'): string {
  const ky = m.ky ?? m.kx;
  const kerf = Math.abs(ky - m.kx) > 1e-9 ? `${materialLength(m.kx, units)} / ${materialLength(ky, units)}` : materialLength(m.kx, units);
  return `${materialLength(m.T, units)} · kerf ${kerf}`;
}

export function calibrationLine(m: UserMaterial, units: 'mm' | 'in'): string {
  const c = m.calibration;
  if (!c?.date) return 'Not tested on your machine: these values are an estimate.';
  const items = [
    c.kx !== undefined ? `kerf ${materialLength(c.kx, units)}${c.ky !== undefined && c.ky !== c.kx ? ` / ${materialLength(c.ky, units)}` : ''}` : '',
    c.clearance !== undefined ? `fit clearance ${materialLength(c.clearance, units)}` : '',
    c.hingeRadius !== undefined ? `hinge bends to ${materialLength(c.hingeRadius, units)} radius` : '',
  ].filter(Boolean);
  return `Tested on your machine ${c.date.slice(0, 10)}${items.length ? `: ${items.join(', ')}` : ''}.`;
}


export function MyMaterials({ bridge, toaster, params, units, choices, onClose }: {
  bridge: Bridge; toaster: Toaster; params: Params; units: 'mm' | 'in'; choices: Choices | null; onClose(): void;
}) {
  const [list, setList] = useState<UserMaterial[]>([]);
  const [draft, setDraft] = useState<UserMaterial | null>(null);
  const [copying, setCopying] = useState(false);
  const take = (answer: { materials: UserMaterial[] }) => {
    setList(answer.materials ?? []);
    window.dispatchEvent(new CustomEvent(MATERIALS_EVENT));
  };
  useEffect(() => {
    bridge.invoke<{ materials: UserMaterial[] }>('materials_load').then((answer) => setList(answer.materials ?? []),
      (failure) => toaster.show(failureMessage(failure, 'Your materials could not be read.'), 'err'));
  }, [bridge]);

  const start = async (key: string, over: Partial<UserMaterial> = {}) => {
    try {
      const made = await bridge.invoke<UserMaterial>('material_new', { key, ...(over.T !== undefined ? { T: over.T } : {}), ...(over.kx !== undefined ? { K: over.kx } : {}) });
      setDraft({ ...made, ...over });
    } catch (failure) {
      toaster.show(failureMessage(failure, 'That material could not be started.'), 'err');
    }
  };
  const save = async (next: UserMaterial[]) => {
    try {
      take(await bridge.invoke<{ materials: UserMaterial[] }>('materials_save', { materials: next }));
      return true;
    } catch (failure) {
      toaster.show(failureMessage(failure, 'Your materials could not be saved.'), 'err');
      return false;
    }
  };
  const num = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
  const edit = (change: Partial<UserMaterial>) => draft && setDraft({ ...draft, ...change });
  const numberField = (key: 'T' | 'kx' | 'ky' | 'minFeature' | 'spacing', label: string, step: number, help: string) => (
    <label class="field" title={help}>
      <span class="field-label">{label}</span>
      <input type="number" step={step} min={0} value={String(num(draft?.[key] ?? (key === 'ky' ? draft?.kx : 0)))} data-material={key}
        onChange={(e) => edit({ [key]: Number((e.target as HTMLInputElement).value) })} />
    </label>
  );

  return (
    <Modal title="My materials" onClose={onClose} wide>
      <div class="materials" data-testid="my-materials">
        <div class="materials-list">
          {list.length === 0 ? <p class="hint">No materials yet. Start one from this design or from a built-in material.</p> : (
            <ul>
              {list.map((m) => (
                <li key={m.id}>
                  <button type="button" class="material-entry" aria-pressed={draft?.id === m.id} onClick={() => setDraft(m)}>
                    <span class="material-name">{m.name}</span>
                    <span class="material-summary">{materialSummary(m, units)}</span>
                  </button>
                </li>
              ))}
            </ul>
          )}
          <div class="panel-actions">
            <button type="button" onClick={() => start('custom', { name: 'My material', T: num(params.T), kx: num(params.K),
              ky: typeof params.Ky === 'number' ? params.Ky : num(params.K), minFeature: num(params.minFeature), like: 'custom' })}>New from this design</button>
            <button type="button" onClick={() => setCopying(!copying)}>Copy a built-in material…</button>
            <label class="button-like">Import…
              <input type="file" accept=".json,application/json" hidden onChange={async (e) => {
                const input = e.target as HTMLInputElement;
                const file = input.files?.[0];
                input.value = '';
                if (!file) return;
                try {
                  const answer = await bridge.invoke<{ materials: UserMaterial[]; message: string }>('materials_import', { text: await file.text() });
                  take(answer);
                  toaster.show(answer.message, 'ok');
                } catch (failure) {
                  toaster.show(failureMessage(failure, 'That file could not be imported.'), 'err');
                }
              }} />
            </label>
            <button type="button" disabled={list.length === 0} onClick={async () => {
              try {
                const file = await bridge.invoke<{ name: string; mime: string; text: string }>('materials_export');
                const saved = await platform().saveFile({ name: file.name, data: file.text, mime: file.mime, intent: 'save' });
                toaster.show(saved.message, saved.saved ? 'ok' : undefined, saved.saved ? saved.path : undefined);
              } catch (failure) {
                toaster.show(failureMessage(failure, 'Your materials could not be exported.'), 'err');
              }
            }}>Export all</button>
          </div>
          {copying ? (
            <select aria-label="Built-in material" value="" onChange={(e) => {
              setCopying(false);
              start((e.target as HTMLSelectElement).value);
            }}>
              <option value="">Choose a material…</option>
              {(choices?.materials ?? []).filter((m) => m.id !== 'custom').map((m) => <option key={m.id} value={m.id}>{m.name}</option>)}
            </select>
          ) : null}
        </div>
        {draft ? (
          <form class="material-editor" onSubmit={async (e) => {
            e.preventDefault();
            const next = list.some((m) => m.id === draft.id) ? list.map((m) => (m.id === draft.id ? draft : m)) : [...list, draft];
            if (await save(next)) toaster.show(`Saved “${draft.name}”`, 'ok');
          }}>
            <label class="field"><span class="field-label">Name</span>
              <input maxLength={80} value={draft.name} data-material="name" onInput={(e) => edit({ name: (e.target as HTMLInputElement).value })} /></label>
            {numberField('T', 'Thick', 0.1, 'The sheet\'s measured thickness.')}
            {numberField('kx', 'Kerf X', 0.01, 'Kerf across cuts that run up and down the sheet.')}
            {numberField('ky', 'Kerf Y', 0.01, 'Kerf across cuts that run left to right. The same as Kerf X on most machines.')}
            {numberField('minFeature', 'Min feature', 0.1, 'The narrowest bar or tab this sheet holds; 0 leaves it unchecked.')}
            <label class="field"><span class="field-label">Grain</span>
              <select value={draft.grain ?? 'none'} onChange={(e) => {
                const grain = (e.target as HTMLSelectElement).value as UserMaterial['grain'];
                edit({ grain, rotate: grain === 'none' ? 'any' : 'half' });
              }}>
                <option value="none">No grain (MDF, acrylic, card)</option>
                <option value="x">Along the sheet's width</option>
                <option value="y">Along the sheet's height</option>
              </select></label>
            <label class="field"><span class="field-label">Nesting may turn parts</span>
              <select value={draft.rotate ?? 'any'} onChange={(e) => edit({ rotate: (e.target as HTMLSelectElement).value as UserMaterial['rotate'] })}>
                <option value="any">Any turn</option>
                <option value="half">Half turns only (keeps the grain)</option>
                <option value="none">No turns</option>
              </select></label>
            <label class="switch"><input type="checkbox" checked={draft.spacing !== undefined}
              onChange={(e) => edit({ spacing: (e.target as HTMLInputElement).checked ? 3 : undefined })} />
              <span>Own part spacing (otherwise each design's)</span></label>
            {draft.spacing !== undefined ? numberField('spacing', 'Spacing', 0.5, 'Space between parts on the sheet when this material is used.') : null}
            <p class="hint">{calibrationLine(draft, units)}</p>
            <div class="dialog-actions">
              {list.some((m) => m.id === draft.id) ? (
                <button type="button" class="link danger" onClick={async () => {
                  if (await save(list.filter((m) => m.id !== draft.id))) setDraft(null);
                }}>Delete</button>
              ) : null}
              <button type="submit" class="primary">Save</button>
            </div>
          </form>
        ) : <p class="hint material-editor">Choose a material on the left, or start a new one.</p>}
      </div>
    </Modal>
  );
}

// The maker's own materials, read again whenever the materials dialog changed them.
export function useUserMaterials(bridge: Bridge): UserMaterial[] {
  const [mine, setMine] = useState<UserMaterial[]>([]);
  useEffect(() => {
    const load = () => bridge.invoke<{ materials: UserMaterial[] }>('materials_load').then((list) => setMine(list.materials ?? []), () => setMine([]));
    load();
    window.addEventListener(MATERIALS_EVENT, load);
    return () => window.removeEventListener(MATERIALS_EVENT, load);
  }, [bridge]);
  return mine;
}
