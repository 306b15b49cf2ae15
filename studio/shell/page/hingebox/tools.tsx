// The hinge box's own pieces of the editor: the pickers above the canvas, the material and hinge
// style drop-downs, the hinge buttons with the pattern diagram, the bend analysis and the layer
// switches. Drawings come from the engine as SVG text and are shown as pictures.
import type { ComponentChildren } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import type { Bridge } from '../bridge';
import type { FieldChange, FieldLocks } from '../editor/dock';
import type { Arranged, BendFigures, Choices, Params, SectionEngine } from '../editor/engine';
import { materialChange, useUserMaterials, type UserMaterial } from '../editor/materials';
import { EngineDrawing, RailBar, type RailChoice, type RailRow } from '../editor/rails';
import { Latest } from '../editor/schedule';
import { formatLength, type Units } from '../format';
import { LIDS, SHAPES } from './panels';

// Four pickers above the canvas: shape, lid, hinge pattern and hinge style.
export function Rails({ engine, params, arranged, choices, locks, onChange }: {
  engine: SectionEngine; params: Params; arranged: Arranged | null; choices: Choices | null; locks?: FieldLocks; onChange(change: FieldChange): void;
}) {
  const toOptions = (list: [string, string, string?][]): RailChoice[] => list.map(([value, label, title]) => ({ value, label, ...(title ? { title } : {}) }));
  const set = (key: string) => (value: string) => onChange({ change: { [key]: value }, commit: true });
  const rows: RailRow[] = [
    { rail: 'shape', field: 'shape', title: 'Shape', options: toOptions(SHAPES), chosen: String(params.shape ?? ''), pick: set('shape') },
    { rail: 'lid', field: 'lid', title: 'Lid', options: toOptions(LIDS), chosen: String(params.lid ?? ''), pick: set('lid') },
    { rail: 'pattern', field: 'pattern', title: 'Hinge pattern', options: (choices?.patterns ?? []).map((p) => ({ value: p.id, label: p.name, title: p.title })),
      chosen: String(params.pattern ?? ''), pick: set('pattern') },
    { rail: 'variant', title: 'Hinge style', options: (choices?.styles ?? []).map((s) => ({ value: s.id, label: s.name, title: s.title })),
      chosen: arranged?.hingeStyle, pick: (value) => {
        const style = choices?.styles.find((s) => s.id === value);
        if (style) onChange({ change: style.change, commit: true, toast: `${style.name} hinge style` });
      } },
  ];
  return <RailBar engine={engine} rows={rows} locks={locks} />;
}

// "Material preset": the built-in materials and the user's own; picking one applies its thickness and
// kerf through the engine. Below it the switch for a separate kerf across horizontal edges.
export function MaterialPicker({ bridge, params, choices, onChange, onError, onManage }: {
  bridge: Bridge; params: Params; choices: Choices | null; onChange(change: FieldChange): void; onError(message: string): void; onManage(): void;
}) {
  const mine = useUserMaterials(bridge);
  const current = String(params.material ?? '');
  const known = (choices?.materials ?? []).some((m) => m.id === current) || mine.some((m) => m.id === current);
  const pick = async (id: string) => {
    try {
      onChange(await materialChange(bridge, id));
    } catch (failure) {
      onError((failure as { message?: string })?.message ?? 'That material could not be read.');
    }
  };
  const separate = typeof params.Ky === 'number';
  return (
    <>
      <div class="field field-wide">
        <label class="field-label" for="f-material">Material preset</label>
        <select id="f-material" data-field="material" value={current} onChange={(e) => pick((e.target as HTMLSelectElement).value)}>
          {known ? null : <option value={current}>{current}</option>}
          <optgroup label="Materials">
            {(choices?.materials ?? []).map((m) => <option key={m.id} value={m.id}>{m.name}</option>)}
          </optgroup>
          {mine.length > 0 ? (
            <optgroup label="My materials">{mine.map((m) => <option key={m.id} value={m.id}>{m.name}</option>)}</optgroup>
          ) : null}
        </select>
      </div>
      <label class="field field-flag" title="For a machine that cuts wider along one axis: cut a 20 mm square and measure it across both ways">
        <input type="checkbox" data-field="separateKerf" checked={separate}
          onChange={(e) => onChange({ change: { Ky: (e.target as HTMLInputElement).checked ? params.K : null }, commit: true })} />
        <span>Separate X and Y kerf</span>
      </label>
      <div class="panel-actions"><button type="button" onClick={onManage}>My materials…</button></div>
    </>
  );
}

const PAUSE_MS = 400;

// The hinge style drop-down, Auto-fit, a random hinge and the close-up of the pattern.
export function HingeTools({ engine, params, arranged, choices, busy, onChange, onStep }: {
  engine: SectionEngine; params: Params; arranged: Arranged | null; choices: Choices | null; busy: boolean;
  onChange(change: FieldChange): void; onStep(work: () => Promise<{ params: Params; message: string }>, fallback: string): void;
}) {
  const [diagram, setDiagram] = useState('');
  const latest = useRef(new Latest());
  const { fitHinge, shuffleHinge, patternDiagram } = engine;
  useEffect(() => {
    const id = latest.current.next();
    const timer = window.setTimeout(() => {
      patternDiagram?.(params).then((drawn) => latest.current.isNewest(id) && setDiagram(drawn?.svg ?? ''), () => {});
    }, PAUSE_MS);
    return () => window.clearTimeout(timer);
  }, [params]);
  const styles = choices?.styles ?? [];
  const style = arranged?.hingeStyle ?? '';
  if (!fitHinge || !shuffleHinge) return null;
  return (
    <>
      <div class="field field-wide">
        <label class="field-label" for="f-hinge-style">Hinge style</label>
        <select id="f-hinge-style" data-field="hingeStyle" value={style} title={styles.find((s) => s.id === style)?.title}
          onChange={(e) => {
            const picked = styles.find((s) => s.id === (e.target as HTMLSelectElement).value);
            if (picked) onChange({ change: picked.change, commit: true, toast: `${picked.name} hinge style` });
          }}>
          {style ? null : <option value="">Your own</option>}
          {styles.map((s) => <option key={s.id} value={s.id} title={s.title}>{s.name}</option>)}
        </select>
      </div>
      <div class="panel-actions">
        <button type="button" disabled={busy} title={choices?.autoFitHelp}
          onClick={() => onStep(() => fitHinge(params), 'The hinge could not be fitted.')}>Auto-fit pattern to this corner</button>
        <button type="button" disabled={busy}
          onClick={() => onStep(() => shuffleHinge(params, Math.floor(Math.random() * 0xffffffff)), 'No new hinge could be made.')}>
          Randomise hinge pattern</button>
      </div>
      {choices?.autoFitHelp ? <p class="panel-help">{choices.autoFitHelp}</p> : null}
      {diagram ? <EngineDrawing svg={diagram} class="pattern-diagram" /> : null}
    </>
  );
}

const VERDICT_TITLE = { ok: 'Bends safely', warn: 'Tight bend', err: 'Likely to crack' } as const;

export function verdictText(bend: BendFigures, units: Units): string {
  const rN = formatLength(bend.rN, units);
  const rMin = formatLength(bend.rMin, units);
  if (bend.verdict === 'ok') return `Bends safely. The corners need a ${rN} radius and this pattern should reach about ${rMin}.`;
  if (bend.verdict === 'warn') return `Tight bend. The corners need ${rN}, close to the estimated limit of ${rMin}. Cut a test strip first.`;
  return `Likely to crack. The corners need ${rN} but the pattern only reaches about ${rMin}. Lengthen the slits, tighten the spacing, or enlarge the corner radius.`;
}

export function bendLines(bend: BendFigures, units: Units): [string, string][] {
  const length = (v: number) => formatLength(v, units);
  return [
    ['Corner bend radius (neutral)', length(bend.rN)],
    ['Estimated minimum radius', length(bend.rMin)],
    ['Wall strip length', length(bend.wallLength)],
    ['Wall height (between plates)', length(bend.wallHeight)],
    ['Slit length (actual)', length(bend.slitLength)],
    ['Slits per column', String(bend.slitsPerColumn)],
    ['Torsion bar length × width', `${length(bend.barLength)} × ${length(bend.barWidth)}`],
    ['Hinge columns', String(bend.columns)],
  ];
}

// Whether the estimate was checked on this material: only a material of the maker's own that carries
// a calibration was tested, and its test strip's radius is named when the calibration has one.
export function estimateNote(material: UserMaterial | undefined, units: Units): string {
  const start = 'The minimum radius is an engineering estimate from torsion-bar strain. Estimate; tested on this material: ';
  const c = material?.calibration;
  if (!c?.date) return `${start}no. Bend a test piece in your own material to check.`;
  const date = c.date.slice(0, 10);
  return typeof c.hingeRadius === 'number' && Number.isFinite(c.hingeRadius)
    ? `${start}yes (${date}, your test strip bent to R ${formatLength(c.hingeRadius, units)}).`
    : `${start}yes (${date}).`;
}

// The bend analysis: the verdict, the figures, the estimate's note and the flip lid's opening; the
// checks follow it.
export function BendPanel({ arranged, units, material, children }: {
  arranged: Arranged | null; units: Units; material?: UserMaterial; children: ComponentChildren;
}) {
  const bend = arranged?.bend;
  return (
    <div class="bend" data-testid="bend">
      {bend ? <p class={`verdict verdict-${bend.verdict}`} title={VERDICT_TITLE[bend.verdict]}>{verdictText(bend, units)}</p> : null}
      {arranged?.error ? <p class="bend-error">{arranged.error}</p> : null}
      {bend ? (
        <dl class="stats">
          {bendLines(bend, units).map(([label, value]) => [<dt key={`${label}-t`}>{label}</dt>, <dd key={`${label}-d`}>{value}</dd>])}
        </dl>
      ) : null}
      {bend?.flipAngle !== undefined ? (
        <p class="panel-note">Estimated opening: {bend.flipAngle}°. Test a strip from the same sheet and grain direction before making the lid; this is not a fatigue or strength rating.</p>
      ) : null}
      {bend ? <p class="panel-note" data-testid="bend-tested">{estimateNote(material, units)}</p> : null}
      {children}
    </div>
  );
}

// Each output layer's switches: shown on the canvas, and written to the cut file.
export function LayerTable({ params, choices, onChange }: { params: Params; choices: Choices | null; onChange(change: FieldChange): void }) {
  const layers = (params.layers ?? {}) as Record<string, { vis?: boolean; exp?: boolean } | undefined>;
  return (
    <table class="layer-table" data-testid="layers">
      <thead><tr><th>Layer</th><th>Show</th><th>Export</th></tr></thead>
      <tbody>
        {(choices?.layers ?? []).map((layer) => (
          <tr key={layer.key}>
            <th scope="row"><span class="swatch" style={{ background: layer.color }} aria-hidden="true" />{layer.name}</th>
            {(['vis', 'exp'] as const).map((flag) => (
              <td key={flag}>
                <input type="checkbox" data-field={`layers.${layer.key}.${flag}`} aria-label={`${flag === 'vis' ? 'Show' : 'Export'} ${layer.name}`}
                  checked={layers[layer.key]?.[flag] !== false}
                  onChange={(e) => onChange({ change: { layers: { [layer.key]: { [flag]: (e.target as HTMLInputElement).checked } } }, commit: true })} />
              </td>
            ))}
          </tr>
        ))}
      </tbody>
    </table>
  );
}
