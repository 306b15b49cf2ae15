// Section pieces of the dock: the standard-size drop-down and the job estimate.
import { useEffect, useRef, useState } from 'preact/hooks';
import type { Bridge } from '../bridge';
import type { Units } from '../format';
import type { Arranged, Machine, Params, SectionEngine, StandardSize, Stat } from './engine';
import { Latest } from './schedule';
import { withInterval, withPasses, withPrice, withSpeed } from './estimate_settings';
import type { EstimateSettings, SpeedOperation } from './estimate_settings';

// Groups in the order they first appear.
export function groupBy<T>(list: readonly T[], key: (item: T) => string): [string, T[]][] {
  const groups = new Map<string, T[]>();
  for (const item of list) groups.set(key(item), [...(groups.get(key(item)) ?? []), item]);
  return [...groups.entries()];
}

const SIZE_KEYS = ['shape', 'lid', 'W', 'D', 'dia', 'H'];

// Whether a record still has the outside size a standard size gave it (lengths within 0.05 mm).
export function sameSize(current: Params, sized: Params): boolean {
  return SIZE_KEYS.every((key) => {
    const a = current[key];
    const b = sized[key];
    return typeof a === 'number' && typeof b === 'number' ? Math.abs(a - b) <= 0.05 : a === b;
  });
}

export function SizePicker({ sizes, params, engine, onPick }: {
  sizes: StandardSize[]; params: Params; engine: SectionEngine; onPick(id: string): void;
}) {
  const [chosen, setChosen] = useState('');
  const [shown, setShown] = useState('');
  useEffect(() => {
    let alive = true;
    if (!chosen) setShown('');
    else engine.applySize(params, chosen).then((sized) => alive && setShown(sameSize(params, sized) ? chosen : ''), () => alive && setShown(''));
    return () => {
      alive = false;
    };
  }, [params, chosen]);
  if (sizes.length === 0) return null;
  return (
    <div class="field field-wide">
      <label class="field-label" for="f-size" title="Sizes for what goes inside: tissues, cards, jewellery and more. The outside size follows your material.">Standard size</label>
      <select id="f-size" data-field="size" value={shown} onChange={(e) => {
        const id = (e.target as HTMLSelectElement).value;
        setChosen(id);
        setShown(id);
        onPick(id);
      }}>
        <option value="">My own size</option>
        {groupBy(sizes, (s) => s.group).map(([group, list]) => (
          <optgroup key={group} label={group}>{list.map((s) => <option key={s.id} value={s.id}>{s.label}</option>)}</optgroup>
        ))}
      </select>
    </div>
  );
}

interface JobEstimate {
  lines?: Stat[];
  time?: string;
  cost?: string | null;
  travelSpeed?: number;
  fromMaterial?: SpeedOperation[];
}

const OPERATIONS: [SpeedOperation, string][] = [['cut', 'Cut'], ['score', 'Score'], ['engrave', 'Engrave']];

// The speeds, passes and line interval a maker gives for the chosen machine; an operation the
// material gives is shown and not asked.
function SpeedInputs({ settings, machineName, fromMaterial, travelSpeed, onChange }: {
  settings: EstimateSettings; machineName: string; fromMaterial: readonly SpeedOperation[]; travelSpeed?: number;
  onChange(next: EstimateSettings): void;
}) {
  const rows = settings.speeds?.[settings.machine] ?? {};
  return (
    <details class="estimate-speeds" data-testid="estimate-speeds">
      <summary>Your speeds for {machineName}</summary>
      {OPERATIONS.map(([op, name]) => {
        const mine = fromMaterial.includes(op);
        const row = rows[op];
        return (
          <div class="inline estimate-speed" key={op}>
            <span>{name}{mine ? ' (from your material)' : ''}</span>
            <input type="number" min={0.1} step="any" placeholder="mm/s" aria-label={`${name} speed (mm/s)`} disabled={mine}
              data-testid={`estimate-speed-${op}`} value={row ? String(row.speed) : ''}
              onChange={(e) => onChange(withSpeed(settings, settings.machine, op, (e.target as HTMLInputElement).value))} />
            {op === 'engrave' ? null : (
              <input type="number" min={1} step={1} placeholder="passes" aria-label={`${name} passes`} disabled={mine || !row}
                value={row ? String(row.passes) : ''}
                onChange={(e) => onChange(withPasses(settings, settings.machine, op, (e.target as HTMLInputElement).value))} />
            )}
          </div>
        );
      })}
      <label class="inline"><span>Line interval (engraving)</span>
        <input type="number" min={0.01} max={2} step={0.01} aria-label="Line interval (engraving)" value={String(settings.interval ?? 0.1)}
          onChange={(e) => onChange(withInterval(settings, (e.target as HTMLInputElement).value))} /><span>mm</span>
      </label>
      <p class="hint">Speeds are kept on this device. Moves between paths use the machine's travel speed
        ({travelSpeed ?? '—'} mm/s); acceleration is not counted, so real jobs run a little longer.</p>
    </details>
  );
}

const ESTIMATE_PAUSE_MS = 450;

// The layout's sheets as the estimate counts them; none leaves the cut file's page as the one sheet.
export function estimateSheets(arranged: Pick<Arranged, 'sheets'>): { w: number; h: number }[] {
  return arranged.sheets.filter((s) => s.w > 0 && s.h > 0).map(({ w, h }) => ({ w, h }));
}

// The job's cut length, time and cost, measured on the cut file once the layout holds still, for the
// machine chosen here (kept in the estimate settings) and the design's material.
export function EstimatePanel({ bridge, engine, params, arranged, machines, units, onError }: {
  bridge: Bridge; engine: SectionEngine; params: Params; arranged: Arranged | null; machines: readonly Machine[]; units: Units;
  onError(message: string): void;
}) {
  const [estimate, setEstimate] = useState<JobEstimate | null>(null);
  const [note, setNote] = useState('');
  const [settings, setSettings] = useState<EstimateSettings | null>(null);
  const latest = useRef(new Latest());
  useEffect(() => {
    bridge.invoke<EstimateSettings>('estimate_settings_load').then(setSettings, () => setSettings({ machine: '' }));
  }, [bridge]);
  const save = (next: EstimateSettings) => {
    setSettings(next);
    bridge.invoke<EstimateSettings>('estimate_settings_save', { settings: next }).then(setSettings, (failure) =>
      onError((failure as { message?: string })?.message ?? 'The estimate settings could not be kept.'));
  };
  const chooseMachine = (machine: string) => save({ ...(settings ?? { machine }), machine });
  const machineName = machines.find((m) => m.id === settings?.machine)?.name ?? '';
  useEffect(() => {
    if (!arranged || arranged.error || !settings) return undefined;
    const id = latest.current.next();
    const timer = window.setTimeout(async () => {
      try {
        // The plain file: merging shared edges would open the parts that touch and lose their area.
        const file = await engine.exportFile(params, { format: 'svg', merge: false });
        const answer = await bridge.invoke<JobEstimate | null>('estimate_job', {
          svg: new TextDecoder().decode(file.data), sheets: estimateSheets(arranged), machine: settings.machine, units,
          ...(typeof params.material === 'string' ? { materialId: params.material } : {}),
        });
        if (!latest.current.isNewest(id)) return;
        setEstimate(answer);
        setNote(answer ? '' : 'This layout has nothing to cut.');
      } catch (failure) {
        if (latest.current.isNewest(id)) setNote((failure as { message?: string })?.message ?? 'The estimate is not available.');
      }
    }, ESTIMATE_PAUSE_MS);
    return () => window.clearTimeout(timer);
  }, [arranged, JSON.stringify(settings), units]);
  return (
    <section class="estimate" aria-label="Job estimate" data-testid="estimate">
      <header class="panel-head static"><span>Job estimate</span></header>
      {machines.length > 0 && settings ? (
        <label class="inline estimate-machine"><span>Machine</span>
          <select aria-label="Estimate for machine" data-testid="estimate-machine" value={settings.machine}
            onChange={(e) => chooseMachine((e.target as HTMLSelectElement).value)}>
            {machines.some((m) => m.id === settings.machine) ? null : <option value="">Choose a machine</option>}
            {machines.map((m) => <option key={m.id} value={m.id}>{m.name}</option>)}
          </select>
        </label>
      ) : null}
      {note ? <p class="hint">{note}</p> : estimate ? null : <p class="hint" data-testid="estimate-measuring">Measuring the design…</p>}
      {estimate ? (
        <dl class="stats">
          {(estimate.lines ?? []).map((l) => [<dt key={`${l.label}-t`}>{l.label}</dt>, <dd key={`${l.label}-d`}>{l.value}</dd>])}
          {estimate.time ? [<dt key="time-t">Time</dt>, <dd key="time-d">{estimate.time}</dd>] : null}
          {estimate.cost ? [<dt key="cost-t">Material</dt>, <dd key="cost-d">{estimate.cost}</dd>] : null}
        </dl>
      ) : null}
      {settings && machineName ? (
        <SpeedInputs settings={settings} machineName={machineName} fromMaterial={estimate?.fromMaterial ?? []}
          travelSpeed={estimate?.travelSpeed} onChange={save} />
      ) : null}
      {settings ? (
        <div class="inline estimate-price"><span>Price per sheet</span>
          <input type="text" maxLength={4} placeholder="$" aria-label="Currency" data-testid="estimate-currency" value={settings.currency ?? ''}
            onChange={(e) => save({ ...settings, currency: (e.target as HTMLInputElement).value })} />
          <input type="number" min={0} step="any" placeholder="0.00" aria-label="Price per sheet" data-testid="estimate-price"
            value={settings.price == null ? '' : String(settings.price)}
            onChange={(e) => save(withPrice(settings, (e.target as HTMLInputElement).value))} />
        </div>
      ) : null}
    </section>
  );
}
