// "My materials": the user's own sheet materials, listed on the left and edited on the right, kept on
// this computer through the engine's material commands (which normalise every record).
import { useEffect, useState } from 'preact/hooks';
import { failureMessage, type Bridge } from '../bridge';
import { platform } from '../platform';
import type { Toaster } from '../toasts';
import type { FieldChange } from './dock';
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
  laser?: Partial<Record<LaserOperation, LaserSetting>>;
  [key: string]: unknown;
}

export type LaserOperation = 'cut' | 'score' | 'engrave';

// As typed in the table; the engine keeps a row only with both a speed and a power in range.
export interface LaserSetting {
  speed?: number;
  power?: number;
  passes?: number;
}

const LASER_ROWS: [LaserOperation, string][] = [['cut', 'Cut'], ['score', 'Score'], ['engrave', 'Engrave']];
const LASER_CELLS: [keyof LaserSetting, string][] = [['speed', 'Speed mm/s'], ['power', 'Power %'], ['passes', 'Passes']];

// One cell of the laser table typed in: a number sets it, anything else empties it; a row left with
// no number goes.
export function withLaserCell(laser: UserMaterial['laser'], op: LaserOperation, cell: keyof LaserSetting, text: string): UserMaterial['laser'] {
  const value = text.trim() === '' ? NaN : Number(text);
  const row: LaserSetting = { ...(laser?.[op] ?? {}) };
  if (Number.isFinite(value)) row[cell] = value;
  else delete row[cell];
  const next = { ...(laser ?? {}) };
  if (Object.keys(row).length > 0) next[op] = row;
  else delete next[op];
  return next;
}

export const MATERIALS_EVENT = 'corvane-materials';

// The change that puts material `id` in the design, with the material as the engine resolves it.
export async function materialChange(bridge: Bridge, id: string): Promise<FieldChange> {
  const material = await bridge.invoke<unknown>('material_resolve', { id });
  return { change: { material: id }, commit: true, ...(material ? { material } : {}) };
}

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


// The table of the material's own laser settings, written into LightBurn files for its layers.
function LaserTable({ laser, onCell }: { laser: UserMaterial['laser']; onCell(op: LaserOperation, cell: keyof LaserSetting, text: string): void }) {
  return (
    <div class="laser-settings">
      <table data-testid="laser-settings">
        <caption>Your laser settings (LightBurn file)</caption>
        <thead><tr><th scope="col">Layer</th>{LASER_CELLS.map(([key, label]) => <th key={key} scope="col">{label}</th>)}</tr></thead>
        <tbody>
          {LASER_ROWS.map(([op, name]) => (
            <tr key={op}>
              <th scope="row">{name}</th>
              {LASER_CELLS.map(([cell, label]) => (
                <td key={cell}>
                  <input type="text" inputMode="decimal" aria-label={`${name} ${label}`} data-laser={`${op}.${cell}`}
                    value={laser?.[op]?.[cell] === undefined ? '' : String(laser[op]?.[cell])}
                    onChange={(e) => onCell(op, cell, (e.target as HTMLInputElement).value)} />
                </td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
      <p class="hint">Leave a row empty to keep LightBurn's own setting. Use only values you have tested on your machine: Corvane never suggests power or speed.</p>
    </div>
  );
}

export function MyMaterials({ bridge, toaster, params, units, choices, onUse, onClose }: {
  bridge: Bridge; toaster: Toaster; params: Params; units: 'mm' | 'in'; choices: Choices | null;
  // Applies a saved material of the list to the design, as picking it would.
  onUse(id: string): Promise<void>;
  onClose(): void;
}) {
  const [list, setList] = useState<UserMaterial[]>([]);
  const [draft, setDraft] = useState<UserMaterial | null>(null);
  const [copying, setCopying] = useState(false);
  const [confirming, setConfirming] = useState(false);
  useEffect(() => setConfirming(false), [draft?.id]);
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
  // The list as the engine kept it, or null when it could not be saved.
  const save = async (next: UserMaterial[]) => {
    try {
      const answer = await bridge.invoke<{ materials: UserMaterial[] }>('materials_save', { materials: next });
      take(answer);
      return answer.materials ?? [];
    } catch (failure) {
      toaster.show(failureMessage(failure, 'Your materials could not be saved.'), 'err');
      return null;
    }
  };
  const num = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
  // From the latest draft: a field's change event and the next field's may come before a redraw.
  const edit = (change: Partial<UserMaterial> | ((d: UserMaterial) => Partial<UserMaterial>)) =>
    setDraft((d) => d && { ...d, ...(typeof change === 'function' ? change(d) : change) });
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
            const use = (e as SubmitEvent).submitter?.dataset.use === 'true' || draft.id === params.material;
            const next = list.some((m) => m.id === draft.id) ? list.map((m) => (m.id === draft.id ? draft : m)) : [...list, draft];
            const kept = await save(next);
            if (!kept) return;
            setDraft(kept.find((m) => m.id === draft.id) ?? draft);
            if (!use) {
              toaster.show(`Saved “${draft.name}”.`, 'ok');
              return;
            }
            try {
              await onUse(draft.id);
              toaster.show(`Saved and used “${draft.name}” in this design.`, 'ok');
            } catch (failure) {
              toaster.show(failureMessage(failure, 'That material could not be used in this design.'), 'err');
            }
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
            <label class="field"><span class="field-label">Bends like (Hinge Box stiffness)</span>
              <select value={draft.like ?? 'custom'} data-material="like" onChange={(e) => edit({ like: (e.target as HTMLSelectElement).value })}>
                <option value="custom">Not set (a generic sheet)</option>
                {(choices?.materials ?? []).filter((m) => m.id !== 'custom').map((m) => <option key={m.id} value={m.id}>{m.name}</option>)}
              </select></label>
            <LaserTable laser={draft.laser} onCell={(op, cell, text) => edit((d) => ({ laser: withLaserCell(d.laser, op, cell, text) }))} />
            <div class="dialog-actions">
              {list.some((m) => m.id === draft.id) ? (
                <button type="button" class="link danger" onClick={async () => {
                  if (!confirming) {
                    setConfirming(true);
                    return;
                  }
                  if (await save(list.filter((m) => m.id !== draft.id))) {
                    toaster.show(`Deleted “${draft.name}”.`, 'ok');
                    setDraft(null);
                  }
                }}>{confirming ? 'Delete for good?' : 'Delete'}</button>
              ) : null}
              <button type="submit" data-use="false">Save</button>
              <button type="submit" class="primary" data-use="true">Save and use</button>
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
