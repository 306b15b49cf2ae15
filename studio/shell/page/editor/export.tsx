// The export dialog: the machine with its bed (whether the sheets fit it is the engine's answer), the
// formats this section's engine writes, with each format's note and cut order from the engine's format
// table, the sheet and resolution options, and the button that exports. The choices are kept as the
// export settings.
import { useEffect, useState } from 'preact/hooks';
import type { Bridge } from '../bridge';
import type { Units } from '../format';
import type { DrawnSheet, ExportRequest, Machine } from './engine';

interface Format {
  key: string;
  name: string;
  about: string;
  cutOrder: string;
  raster: boolean;
}

// The formats every section's export writes; the format table may list more.
const WRITTEN = ['svg', 'dxf', 'pdf', 'lbrn2', 'png', 'jpg'];
export const OTHER_MACHINE = 'custom';
const BED_MIN = 20;
const BED_MAX = 3000;

// The stored export settings as the engine normalised them; the dialog changes a few and keeps the rest.
export interface ExportSettings {
  machine: string;
  bedW: number;
  bedH: number;
  format: string;
  split?: boolean;
  dpi?: number;
  mirror?: boolean;
  hairline?: boolean;
  merge?: boolean;
  inches?: boolean;
  [key: string]: unknown;
}

// Choosing a machine takes its bed and its format when this section writes that format (any format
// when `written` is null), else SVG.
export function withMachine(settings: ExportSettings, id: string, machines: readonly Machine[], written: readonly string[] | null): ExportSettings {
  const machine = machines.find((m) => m.id === id);
  if (!machine) return { ...settings, machine: OTHER_MACHINE };
  const format = written === null || written.includes(machine.format) ? machine.format : 'svg';
  return { ...settings, machine: machine.id, bedW: machine.bedW, bedH: machine.bedH, format };
}

// A bed size typed for another machine, kept inside 20..3000 mm; anything unreadable keeps the last.
export function bedSize(typed: string, last: number, units: Units): number {
  const value = Number.parseFloat(typed.replace(',', '.'));
  if (!Number.isFinite(value)) return last;
  const mm = units === 'in' ? value * 25.4 : value;
  return Math.min(BED_MAX, Math.max(BED_MIN, Math.round(mm * 10) / 10));
}

const shownBed = (mm: number, units: Units) => (units === 'in' ? String(Math.round((mm / 25.4) * 100) / 100) : String(mm));

// The width and height of a bed of one's own. What is being typed is kept until the field is left, so
// an answer that redraws the dialog meanwhile never puts the old size back under the cursor.
function BedFields({ bed, units, prefix, onChange }: {
  bed: { bedW: number; bedH: number }; units: Units; prefix: string; onChange(key: 'bedW' | 'bedH', mm: number): void;
}) {
  const [typing, setTyping] = useState<{ key: 'bedW' | 'bedH'; text: string } | null>(null);
  return (
    <div class="bed-fields">
      {(['bedW', 'bedH'] as const).map((key) => (
        <label class="inline" key={key}><span>{key === 'bedW' ? 'Bed width' : 'Bed height'} ({units === 'in' ? 'in' : 'mm'})</span>
          <input inputMode="decimal" data-field={`${prefix}-${key}`} value={typing?.key === key ? typing.text : shownBed(bed[key], units)}
            onInput={(e) => setTyping({ key, text: (e.target as HTMLInputElement).value })}
            onChange={(e) => {
              setTyping(null);
              onChange(key, bedSize((e.target as HTMLInputElement).value, bed[key], units));
            }} />
        </label>
      ))}
    </div>
  );
}

const RESOLUTIONS: [NonNullable<ExportRequest['dpi']>, string][] = [[72, '72 (screen)'], [150, '150'], [300, '300 (print)'], [600, '600 (high)']];

// The switches of a vector export as the request carries them: merge is on unless stored as off,
// hairlines and inches only where the format has them.
export function vectorSwitches(settings: ExportSettings, format: string): Pick<ExportRequest, 'mirror' | 'hairline' | 'merge' | 'inches'> {
  return {
    mirror: settings.mirror === true, hairline: HAIRLINE_FORMATS.includes(format) && settings.hairline === true, merge: settings.merge !== false,
    ...(format === 'dxf' ? { inches: settings.inches === true } : {}),
  };
}
const HAIRLINE_FORMATS = ['svg', 'pdf'];

export function ExportOptions({ bridge, sheets, machines, units, preferredMachine, onExport, onPartsList, onError }: {
  bridge: Bridge; sheets: DrawnSheet[]; machines: readonly Machine[]; units: Units; preferredMachine?: string;
  onExport(request: ExportRequest): void; onPartsList?(): void; onError(message: string): void;
}) {
  const [formats, setFormats] = useState<Format[]>([]);
  const [settings, setSettings] = useState<ExportSettings | null>(null);
  const [status, setStatus] = useState('');
  const format = (WRITTEN.includes(settings?.format ?? '') ? settings?.format : 'svg') as ExportRequest['format'];
  const split = settings?.split === true;
  const dpi = (RESOLUTIONS.some(([v]) => v === settings?.dpi) ? settings?.dpi : 300) as NonNullable<ExportRequest['dpi']>;
  const change = (next: Partial<ExportSettings>) => setSettings((s) => (s ? { ...s, ...next } : s));
  useEffect(() => {
    bridge.invoke<Format[]>('export_formats').then(
      (list) => setFormats(list.filter((f) => WRITTEN.includes(f.key))),
      () => setFormats([{ key: 'svg', name: 'SVG', about: '', cutOrder: '', raster: false }]),
    );
    bridge.invoke<ExportSettings>('export_settings_load', preferredMachine ? { preferredMachine } : {}).then(setSettings, (failure) => {
      onError((failure as { message?: string })?.message ?? 'The export settings could not be read.');
      setSettings({ machine: machines[0]?.id ?? OTHER_MACHINE, bedW: machines[0]?.bedW ?? 600, bedH: machines[0]?.bedH ?? 400, format: 'svg' });
    });
  }, [bridge]);
  // Whether every sheet fits the chosen bed, in the editor's units.
  useEffect(() => {
    if (!settings || sheets.length === 0) return undefined;
    let alive = true;
    bridge.invoke<{ text: string }>('export_bed_status', {
      settings, sheets: sheets.map((s) => ({ x: 0, y: 0, w: s.w, h: s.h, label: s.label })), width: sheets[0].w, height: sheets[0].h, inches: units === 'in',
    }).then((answer) => alive && setStatus(answer.text), () => alive && setStatus(''));
    return () => {
      alive = false;
    };
  }, [settings?.machine, settings?.bedW, settings?.bedH, sheets, units]);
  const chosen = formats.find((f) => f.key === format);
  const zip = !chosen?.raster && split && sheets.length > 1;
  const custom = settings?.machine === OTHER_MACHINE || !machines.some((m) => m.id === settings?.machine);
  return (
    <form class="export-options" onSubmit={(e) => {
      e.preventDefault();
      if (settings)
        bridge.invoke('export_settings_save', { settings: { ...settings, format } }).catch((failure) =>
          onError((failure as { message?: string })?.message ?? 'The export settings could not be kept.'));
      onExport({ format, ...(chosen?.raster || !settings ? { dpi } : { split: zip, ...vectorSwitches(settings, format) }) });
    }}>
      <label class="inline"><span>Machine</span>
        <select data-testid="export-machine" value={custom ? OTHER_MACHINE : settings?.machine} disabled={!settings}
          onChange={(e) => settings && setSettings(withMachine(settings, (e.target as HTMLSelectElement).value, machines, WRITTEN))}>
          {machines.map((m) => <option key={m.id} value={m.id}>{m.name}</option>)}
          <option value={OTHER_MACHINE}>Other machine (enter the bed size)</option>
        </select>
      </label>
      {custom && settings ? <BedFields bed={settings} units={units} prefix="export" onChange={(key, mm) => change({ [key]: mm })} /> : null}
      {status ? <p class="hint" data-testid="bed-status">{status}</p> : null}
      <fieldset class="format-list">
        <legend>Format</legend>
        {formats.map((f) => (
          <label key={f.key} class="choice">
            <input type="radio" name="format" value={f.key} checked={format === f.key}
              onChange={() => change({ format: f.key })} />
            <span>{f.name}</span>
          </label>
        ))}
      </fieldset>
      {chosen?.about ? <p class="hint">{chosen.about}</p> : null}
      {chosen?.cutOrder ? <p class="hint">{chosen.cutOrder}</p> : null}
      {!chosen?.raster && sheets.length > 1 ? (
        <label class="inline"><span>Sheets</span>
          <select value={split ? 'zip' : 'one'} onChange={(e) => change({ split: (e.target as HTMLSelectElement).value === 'zip' })}>
            <option value="one">{format === 'pdf' ? 'One PDF, a page each' : 'All in one file'}</option>
            <option value="zip">One file per sheet (ZIP)</option>
          </select>
        </label>
      ) : null}
      {chosen?.raster ? (
        <label class="inline"><span>Resolution</span>
          <select value={String(dpi)} onChange={(e) => change({ dpi: Number((e.target as HTMLSelectElement).value) })}>
            {RESOLUTIONS.map(([value, label]) => <option key={value} value={value}>{label}</option>)}
          </select>
        </label>
      ) : null}
      {chosen && !chosen.raster && settings ? (
        <div class="settings-form export-switches">
          <label class="switch"><input type="checkbox" data-testid="export-merge" checked={settings.merge !== false}
            onChange={(e) => change({ merge: (e.target as HTMLInputElement).checked })} />
            <span>Cut shared lines once (where touching parts share an edge)</span></label>
          <label class="switch"><input type="checkbox" data-testid="export-mirror" checked={settings.mirror === true}
            onChange={(e) => change({ mirror: (e.target as HTMLInputElement).checked })} />
            <span>Mirror left to right (to engrave the back of clear acrylic)</span></label>
          {HAIRLINE_FORMATS.includes(chosen.key) ? (
            <label class="switch"><input type="checkbox" data-testid="export-hairline" checked={settings.hairline === true}
              onChange={(e) => change({ hairline: (e.target as HTMLInputElement).checked })} />
              <span>Hairline lines, 0.001 in (Epilog, Trotec and Universal print drivers cut these)</span></label>
          ) : null}
          {chosen.key === 'dxf' ? (
            <label class="switch"><input type="checkbox" data-testid="export-inches" checked={settings.inches === true}
              onChange={(e) => change({ inches: (e.target as HTMLInputElement).checked })} />
              <span>Numbers in inches (for software that reads a DXF as inches)</span></label>
          ) : null}
        </div>
      ) : null}
      <div class="dialog-actions">
        {onPartsList ? (
          <button type="button" data-testid="export-parts-list" title="Every part with its size, area and cut length, for a spreadsheet."
            onClick={onPartsList}>Parts list (CSV)</button>
        ) : null}
        <button type="submit" class="primary" data-testid="export-go" disabled={!settings}>{zip ? 'Download ZIP' : `Export ${chosen?.name ?? 'SVG'}`}</button>
      </div>
    </form>
  );
}

// The preferred machine of the settings dialog: a profile becomes the studio's preferred machine and
// sets the export settings' machine, bed and format; "Other machine" keeps a bed of one's own in the
// export settings (the preference itself names profiles only).
export function MachineSetting({ bridge, machines, units, onError }: {
  bridge: Bridge; machines: readonly Machine[]; units: Units; onError(message: string): void;
}) {
  const [prefs, setPrefs] = useState<{ machineId: string; [key: string]: unknown } | null>(null);
  const [settings, setSettings] = useState<ExportSettings | null>(null);
  const failed = (failure: unknown, fallback: string) => onError((failure as { message?: string })?.message ?? fallback);
  useEffect(() => {
    bridge.invoke<{ machineId: string }>('prefs_load').then((loaded) => {
      setPrefs(loaded);
      return bridge.invoke<ExportSettings>('export_settings_load', { preferredMachine: loaded.machineId }).then(setSettings);
    }).catch((failure) => failed(failure, 'Your settings could not be read.'));
  }, [bridge]);
  const keepSettings = (next: ExportSettings, preferredMachine: string) => {
    setSettings(next);
    bridge.invoke<ExportSettings>('export_settings_save', { settings: next, preferredMachine }).then(setSettings,
      (failure) => failed(failure, 'The export settings could not be kept.'));
  };
  if (!prefs || !settings) return null;
  const custom = settings.machine === OTHER_MACHINE || !machines.some((m) => m.id === prefs.machineId);
  const choose = (id: string) => {
    if (id === OTHER_MACHINE) return keepSettings({ ...settings, machine: OTHER_MACHINE }, prefs.machineId);
    // The stored editor record stays as it is: the saved record carries none.
    const { editor: _editor, ...rest } = prefs;
    const next = { ...rest, machineId: id };
    setPrefs(next);
    bridge.invoke('prefs_save', { prefs: next }).catch((failure) => failed(failure, 'Your settings could not be kept.'));
    keepSettings(withMachine(settings, id, machines, null), id);
  };
  return (
    <div class="machine-setting">
      <label class="inline"><span>Machine</span>
        <select data-testid="settings-machine" value={custom ? OTHER_MACHINE : prefs.machineId}
          onChange={(e) => choose((e.target as HTMLSelectElement).value)}>
          {machines.map((m) => <option key={m.id} value={m.id}>{m.name}</option>)}
          <option value={OTHER_MACHINE}>Other machine (enter the bed size)</option>
        </select>
      </label>
      {custom ? (
        <BedFields bed={settings} units={units} prefix="settings"
          onChange={(key, mm) => keepSettings({ ...settings, machine: OTHER_MACHINE, [key]: mm }, prefs.machineId)} />
      ) : null}
    </div>
  );
}
