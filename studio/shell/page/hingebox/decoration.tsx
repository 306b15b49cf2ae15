// Decorations: the record's ornaments listed with their placement settings and how each was placed,
// and the ornament browser that adds one from the library or from the maker's own path data. The
// engine cleans every entry and places it; this only edits the list.
import { useEffect, useState } from 'preact/hooks';
import type { Bridge } from '../bridge';
import type { FieldChange } from '../editor/dock';
import type { Arranged, DecorReport, Params } from '../editor/engine';
import { Modal } from '../editor/modal';

type Ornament = Record<string, unknown>;

// One ornament of the library as the catalogue command lists it.
export interface CatalogueEntry {
  id: string;
  name: string;
  category: string;
  style?: string;
  role?: string;
  tags?: string[];
  op?: string;
  stroke?: number;
}

export interface Catalogue {
  ornaments: CatalogueEntry[];
  categories?: string[];
}

const LAYOUTS: [string, string][] = [['single', 'Single'], ['grid', 'Grid'], ['border', 'Border'], ['corners', 'Corners']];
const ALIGNS: [string, string][] = [['center', 'Centre'], ['top', 'Top'], ['bottom', 'Bottom'], ['left', 'Left'], ['right', 'Right']];
const MAX_DECORATIONS = 24;

export function ornamentsOf(params: Params): Ornament[] {
  return Array.isArray(params.ornaments) ? params.ornaments.filter((o): o is Ornament => typeof o === 'object' && o !== null) : [];
}

// A fresh decoration of an ornament on a face, with the ornament's suggested mark.
export function newOrnament(list: Ornament[], src: string, surface: string, extra: Ornament = {}): Ornament {
  const taken = new Set(list.map((o) => String(o.id ?? '')));
  let k = list.length + 1;
  while (taken.has(`d${k}`)) k += 1;
  return { id: `d${k}`, src, surface, op: 'score', layout: 'single', ...extra };
}

// Matches a search against the name, category, style and tags.
export function matchesSearch(entry: CatalogueEntry, search: string): boolean {
  const words = search.toLowerCase().split(/\s+/).filter(Boolean);
  const text = [entry.name, entry.category, entry.style ?? '', ...(entry.tags ?? [])].join(' ').toLowerCase();
  return words.every((w) => text.includes(w));
}

// How a decoration came out, in one line.
export function placementLine(report: Pick<DecorReport, 'rejected' | 'reason' | 'kept' | 'copies' | 'size'> | undefined): string {
  if (!report) return '';
  if (report.rejected) return `Left out: ${report.reason}`;
  const kept = Math.round(report.kept * 100);
  return `${Math.round(report.size * 10) / 10} mm${report.copies > 1 ? ` · ${report.copies} copies` : ''}${kept < 100 ? ` · ${kept} % kept` : ''}`;
}

function NumberRow({ label, value, min, max, step, unit, onSet }: {
  label: string; value: number; min: number; max: number; step: number; unit: string; onSet(v: number): void;
}) {
  return (
    <div class="field">
      <label class="field-label">{label}</label>
      <input type="range" min={min} max={max} step={step} value={value}
        onChange={(e) => onSet(Number((e.target as HTMLInputElement).value))} />
      <span class="field-unit">{value}{unit}</span>
    </div>
  );
}

function ChoiceRow({ label, value, options, onSet }: { label: string; value: string; options: [string, string][]; onSet(v: string): void }) {
  return (
    <div class="field">
      <label class="field-label">{label}</label>
      <select value={value} onChange={(e) => onSet((e.target as HTMLSelectElement).value)}>
        {options.map(([v, text]) => <option key={v} value={v}>{text}</option>)}
      </select>
    </div>
  );
}

function DecorationSettings({ ornament, faces, onSet }: {
  ornament: Ornament; faces: { id: string; name: string }[]; onSet(patch: Ornament): void;
}) {
  const num = (key: string, fallback: number) => (typeof ornament[key] === 'number' ? (ornament[key] as number) : fallback);
  const layout = String(ornament.layout ?? 'single');
  const surface = String(ornament.surface ?? '');
  const faceOptions: [string, string][] = faces.map((f) => [f.id, f.name]);
  if (!faces.some((f) => f.id === surface)) faceOptions.unshift([surface, `${surface || 'No face'} (not in this box)`]);
  return (
    <div class="decoration-settings" data-testid="decoration-settings">
      <ChoiceRow label="Face" value={surface} options={faceOptions} onSet={(v) => onSet({ surface: v })} />
      <ChoiceRow label="Mark" value={String(ornament.op ?? 'score')} options={[['score', 'Score'], ['engrave', 'Engrave']]} onSet={(v) => onSet({ op: v })} />
      <ChoiceRow label="Layout" value={layout} options={LAYOUTS} onSet={(v) => onSet({ layout: v })} />
      {layout === 'single' ? <ChoiceRow label="Anchor" value={String(ornament.align ?? 'center')} options={ALIGNS} onSet={(v) => onSet({ align: v })} /> : null}
      <NumberRow label="Size" value={num('size', 80)} min={5} max={100} step={1} unit=" %" onSet={(v) => onSet({ size: v })} />
      {layout !== 'border' ? <NumberRow label="Rotate" value={num('rotate', 0)} min={-180} max={180} step={5} unit="°" onSet={(v) => onSet({ rotate: v })} /> : null}
      <NumberRow label="Nudge across" value={num('x', 0)} min={-100} max={100} step={5} unit=" %" onSet={(v) => onSet({ x: v })} />
      <NumberRow label="Nudge down" value={num('y', 0)} min={-100} max={100} step={5} unit=" %" onSet={(v) => onSet({ y: v })} />
      {layout === 'grid' || layout === 'border'
        ? <NumberRow label="Spacing" value={num('spacing', 4)} min={0} max={100} step={0.5} unit=" mm" onSet={(v) => onSet({ spacing: v })} /> : null}
      {ornament.op === 'engrave'
        ? <NumberRow label="Line width" value={num('stroke', 0.6)} min={0.2} max={5} step={0.1} unit=" mm" onSet={(v) => onSet({ stroke: v })} /> : null}
      <NumberRow label="Detail" value={num('density', 3)} min={1} max={3} step={1} unit="" onSet={(v) => onSet({ density: v })} />
      <NumberRow label="Margin" value={num('margin', 3)} min={0} max={50} step={0.5} unit=" mm" onSet={(v) => onSet({ margin: v })} />
      <NumberRow label="Stretch" value={num('stretch', 1)} min={0.1} max={10} step={0.1} unit="×" onSet={(v) => onSet({ stretch: v })} />
      <div class="field">
        <label class="field-label">
          <input type="checkbox" checked={ornament.mirror === true} onChange={(e) => onSet({ mirror: (e.target as HTMLInputElement).checked })} />
          Mirror left to right
        </label>
      </div>
    </div>
  );
}

export function DecorationPanel({ bridge, params, arranged, onChange }: {
  bridge: Bridge; params: Params; arranged: Arranged | null; onChange(change: FieldChange): void;
}) {
  const list = ornamentsOf(params);
  const faces = arranged?.faces ?? [];
  const reports = arranged?.decor ?? [];
  const [open, setOpen] = useState(0);
  const [browsing, setBrowsing] = useState(false);
  const commit = (next: Ornament[], toast?: string) => onChange({ change: { ornaments: next }, commit: true, ...(toast ? { toast } : {}) });
  const add = (src: string, extra: Ornament = {}) => {
    const surface = faces[0]?.id ?? '';
    commit([...list, newOrnament(list, src, surface, extra)], 'Ornament added. Ctrl+Z undoes it.');
    setOpen(list.length);
    setBrowsing(false);
  };
  return (
    <div class="decoration" data-testid="decoration">
      <p class="panel-help">Ornaments are line drawings scored or engraved on a face of the box, kept clear of its edges, joints, holes and hinge cuts.</p>
      {list.map((o, i) => {
        const report = reports.find((r) => r.id === o.id);
        const name = String(report?.name ?? (o.src === 'user' ? 'My ornament' : o.src));
        return (
          <div class="decoration-entry" key={String(o.id ?? i)} data-testid="decoration-entry">
            <div class="decoration-head">
              <button type="button" class="link" onClick={() => setOpen(open === i ? -1 : i)}>{name}</button>
              <span class={report?.rejected ? 'panel-note warn' : 'panel-note'}>{placementLine(report)}</span>
              <button type="button" title="Remove the decoration"
                onClick={() => commit(list.filter((_, k) => k !== i), 'Decoration removed. Ctrl+Z undoes it.')}>Remove</button>
            </div>
            {open === i ? <DecorationSettings ornament={o} faces={faces}
              onSet={(patch) => commit(list.map((entry, k) => (k === i ? { ...entry, ...patch } : entry)))} /> : null}
          </div>
        );
      })}
      {list.length < MAX_DECORATIONS
        ? <button type="button" data-testid="add-ornament" disabled={faces.length === 0} onClick={() => setBrowsing(true)}>Add an ornament…</button>
        : <p class="panel-note">A design carries at most 24 decorations.</p>}
      {browsing ? <OrnamentBrowser bridge={bridge} onPick={(id, op) => add(id, op ? { op } : {})}
        onOwn={(own) => add('user', { own })} onClose={() => setBrowsing(false)} /> : null}
    </div>
  );
}

// The library by category with a search, and the maker's own drawing as path data.
export function OrnamentBrowser({ bridge, onPick, onOwn, onClose }: {
  bridge: Bridge; onPick(id: string, op?: string): void; onOwn(own: Ornament): void; onClose(): void;
}) {
  const [catalogue, setCatalogue] = useState<Catalogue | null>(null);
  const [failed, setFailed] = useState(false);
  const [search, setSearch] = useState('');
  const [category, setCategory] = useState('');
  const [pathData, setPathData] = useState('');
  const [ownName, setOwnName] = useState('');
  const [ownError, setOwnError] = useState('');
  useEffect(() => {
    bridge.invoke<Catalogue>('ornament_catalogue', {}).then(setCatalogue, () => setFailed(true));
  }, []);
  const all = catalogue?.ornaments ?? [];
  const categories = catalogue?.categories ?? [...new Set(all.map((o) => o.category))];
  const shown = all.filter((o) => (!category || o.category === category) && matchesSearch(o, search));
  const useOwn = () => {
    bridge.invoke<Ornament>('ornament_own_art', { d: pathData, name: ownName })
      .then((own) => onOwn(own), (e: unknown) => setOwnError(typeof (e as { message?: unknown })?.message === 'string' ? (e as { message: string }).message : 'The path data is not valid.'));
  };
  return (
    <Modal title="Ornaments" onClose={onClose} wide>
      <div class="ornament-browser" data-testid="ornament-browser">
        {failed || (catalogue && all.length === 0)
          ? <p class="panel-note">The ornament library is empty in this build; your own drawing can still be placed.</p>
          : (
            <>
              <div class="panel-actions">
                <input type="search" placeholder={`Search ${all.length} ornaments`} value={search}
                  onInput={(e) => setSearch((e.target as HTMLInputElement).value)} />
                <select value={category} onChange={(e) => setCategory((e.target as HTMLSelectElement).value)}>
                  <option value="">All categories</option>
                  {categories.map((c) => <option key={c} value={c}>{c}</option>)}
                </select>
              </div>
              <div class="ornament-grid">
                {shown.map((o) => (
                  <button type="button" class="ornament-tile" key={o.id} title={[o.name, o.style].filter(Boolean).join(' · ')}
                    data-testid="ornament-tile" onClick={() => onPick(o.id, o.op)}>
                    <img src={`/decor/${o.id}.svg`} alt="" loading="lazy" />
                    <span>{o.name}</span>
                  </button>
                ))}
              </div>
            </>
          )}
        <h3>Your own drawing</h3>
        <p class="panel-help">Paste SVG path data (the d of a path); it is scored as lines unless you choose Engrave.</p>
        <input type="text" placeholder="Name" maxLength={80} value={ownName} onInput={(e) => setOwnName((e.target as HTMLInputElement).value)} />
        <textarea data-testid="own-path" rows={4} value={pathData} onInput={(e) => { setPathData((e.target as HTMLTextAreaElement).value); setOwnError(''); }} />
        {ownError ? <p class="panel-note warn" role="alert">{ownError}</p> : null}
        <button type="button" data-testid="use-own" disabled={pathData.trim() === ''} onClick={useOwn}>Use my drawing</button>
      </div>
    </Modal>
  );
}
