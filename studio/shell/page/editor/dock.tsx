// The settings dock: collapsible panels of fields, each panel with its own reset. Which fields show
// and labels that depend on the record come from the engine (FormState).
import type { ComponentChildren } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import { displayValue, fieldStep, toMillimetres, type Units } from '../format';
import type { FieldSpec, FormState, PanelSpec, Params } from './engine';
import { FontPicker } from './font_picker';
import { previewText, type FontTools } from './fonts';
import { lockTitle } from './locks';
import { freshSeed, partialAt, valueAt } from './record';

// A change of some settings, as a partial record ({fit: {mode: "auto"}} for "fit.mode"). A pending
// change (a drag in progress) is committed to the history later.
export interface FieldChange {
  change: Params;
  commit: boolean;
  toast?: string;
  material?: unknown;
}

// A font the font picker offers.
export interface FontChoice {
  id: string;
  name: string;
  category?: string;
  note?: string;
  // Fine strokes: best engraved.
  thin?: boolean;
  // Added by the maker on this device.
  uploaded?: boolean;
}

interface FieldProps {
  field: FieldSpec;
  label: string;
  value: unknown;
  units: Units;
  // For a choice, the values that can be picked now (all of them when absent).
  enabled?: readonly string[];
  fonts?: readonly FontChoice[];
  // For a font field: the picker's previews and uploads, the text it previews and the default font.
  fontTools?: FontTools;
  sample?: string;
  fallback?: string;
  onChange(change: FieldChange): void;
}

const changeOf = (field: FieldSpec, value: unknown, commit: boolean): FieldChange => ({ change: partialAt(field.key, value), commit });

function NumberField({ field, label, value, units, onChange }: FieldProps) {
  const isLength = field.kind === 'length';
  const shownUnits: Units = isLength ? units : 'mm';
  const mm = typeof value === 'number' ? value : Number.NaN;
  const [text, setText] = useState(displayValue(mm, shownUnits));
  const editing = useRef(false);
  useEffect(() => {
    if (!editing.current) setText(displayValue(mm, shownUnits));
  }, [mm, shownUnits]);

  const mmStep = field.step ?? 1;
  const step = (shift: boolean) => (isLength ? fieldStep(mmStep, shownUnits) : mmStep) * (shift ? 10 : 1);
  const send = (next: number | null, commit: boolean) =>
    onChange(changeOf(field, next === null ? null : Math.round(next * 1000) / 1000, commit));

  const commitText = () => {
    editing.current = false;
    // An automatic value returns to automatic when its field is emptied.
    if (field.automatic && text.trim() === '') {
      if (Number.isFinite(mm)) send(null, true);
      return;
    }
    const typed = Number.parseFloat(text.replace(',', '.'));
    if (!Number.isFinite(typed)) {
      setText(displayValue(mm, shownUnits));
      return;
    }
    send(isLength ? toMillimetres(typed, shownUnits) : typed, true);
  };

  const scrub = (e: PointerEvent) => {
    const startX = e.clientX;
    const start = Number.isFinite(mm) ? mm : field.min ?? 0;
    let last = start;
    const move = (m: PointerEvent) => {
      last = start + Math.round((m.clientX - startX) / 4) * step(m.shiftKey);
      send(last, false);
    };
    const up = () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
      send(last, true);
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
  };

  const input = (
    <div class="field-input">
      <input
        id={`f-${field.key}`}
        data-field={field.key}
        inputMode="decimal"
        value={text}
        placeholder={field.automatic ? 'Auto' : undefined}
        onFocus={() => (editing.current = true)}
        onInput={(e) => setText((e.target as HTMLInputElement).value)}
        onBlur={commitText}
        onKeyDown={(e) => {
          if (e.key === 'Enter') (e.target as HTMLInputElement).blur();
          else if (e.key === 'ArrowUp' || e.key === 'ArrowDown') {
            e.preventDefault();
            editing.current = false;
            send((Number.isFinite(mm) ? mm : field.min ?? 0) + (e.key === 'ArrowUp' ? 1 : -1) * step(e.shiftKey), true);
          }
        }}
      />
      <span class="unit">{isLength ? (shownUnits === 'in' ? 'in' : 'mm') : field.unit ?? ''}</span>
    </div>
  );
  return (
    <div class={`field ${field.slider ? 'field-slider' : ''}`}>
      <label class="field-label scrub" for={`f-${field.key}`} title={field.help ?? 'Drag left or right to change'}
        onPointerDown={(e) => {
          e.preventDefault();
          scrub(e);
        }}>{label}</label>
      {input}
      {field.random && field.min !== undefined && field.max !== undefined ? (
        <button type="button" class="field-random" data-random={field.key}
          onClick={() => send(freshSeed(field.min!, field.max!, field.step ?? 1, mm), true)}>New {label.toLowerCase()}</button>
      ) : null}
      {field.slider && field.min !== undefined && field.max !== undefined ? (
        // The slider moves in the record's own unit; the field above shows the chosen one.
        <input type="range" class="slider" aria-label={label} data-slider={field.key} min={field.min} max={field.max} step={field.step ?? 'any'}
          value={Number.isFinite(mm) ? mm : field.min}
          onInput={(e) => send(Number((e.target as HTMLInputElement).value), false)}
          onChange={(e) => send(Number((e.target as HTMLInputElement).value), true)} />
      ) : null}
    </div>
  );
}

function ChoiceField({ field, label, value, enabled, onChange }: FieldProps) {
  const options = field.options ?? [];
  const current = String(value ?? '');
  const pick = (picked: string) => onChange(changeOf(field, field.numeric ? Number(picked) : picked, true));
  const usable = (v: string) => !enabled || enabled.includes(v) || v === current;
  if (field.control === 'segmented')
    return (
      <div class="field-stack">
        <span class="field-label" title={field.help}>{label}</span>
        <div class="segmented" role="group" aria-label={label} data-field={field.key}>
          {options.map((o) => (
            <button type="button" key={o.value} aria-pressed={o.value === current} title={o.title} disabled={!usable(o.value)} data-value={o.value}
              onClick={() => pick(o.value)}>{o.label}</button>
          ))}
        </div>
      </div>
    );
  const chosen = options.find((o) => o.value === current);
  return (
    <div class="field">
      <label class="field-label" for={`f-${field.key}`} title={field.help}>{label}</label>
      <select id={`f-${field.key}`} data-field={field.key} value={current} title={chosen?.title}
        onChange={(e) => pick((e.target as HTMLSelectElement).value)}>
        {options.map((o) => <option key={o.value} value={o.value} title={o.title} disabled={!usable(o.value)}>{o.label}</option>)}
      </select>
    </div>
  );
}

// The font picker: the built-in fonts by category, then the maker's own.
function FontField({ field, label, value, fonts, fontTools, sample, fallback, onChange }: FieldProps) {
  return (
    <FontPicker id={`f-${field.key}`} label={label} value={String(value ?? '')} fonts={fonts ?? []} sample={sample ?? 'Aa'} tools={fontTools}
      fallback={fallback ?? ''} onPick={(font) => onChange(changeOf(field, font, true))} />
  );
}

const MAX_PICTURE_BYTES = 1_000_000;

// A picture kept in the record as a data address; a large one is refused with a sentence.
function ImageField({ field, label, value, onChange }: FieldProps) {
  const [note, setNote] = useState('');
  const has = typeof value === 'string' && value !== '';
  return (
    <div class="field-stack">
      <label class="field-label" for={`f-${field.key}`} title={field.help}>{label}</label>
      <div class="row">
        <input id={`f-${field.key}`} type="file" data-field={field.key} accept={field.accept ?? 'image/*'} onChange={(e) => {
          const file = (e.target as HTMLInputElement).files?.[0];
          if (!file) return;
          if (file.size > MAX_PICTURE_BYTES) {
            setNote('That picture is over 1 MB. Pick a smaller one.');
            return;
          }
          setNote('');
          const reader = new FileReader();
          reader.onload = () => onChange(changeOf(field, String(reader.result ?? ''), true));
          reader.onerror = () => setNote('That picture could not be read.');
          reader.readAsDataURL(file);
        }} />
        {has ? <button type="button" class="link" onClick={() => onChange(changeOf(field, '', true))}>Remove</button> : null}
      </div>
      {note ? <p class="field-note">{note}</p> : null}
    </div>
  );
}

// The typed text is kept here until it is committed, so a redraw meanwhile (a layout or an estimate
// arriving) does not put the record's older text back under the maker's fingers.
function TextField({ field, label, value, onChange }: FieldProps) {
  const recorded = String(value ?? '');
  const [text, setText] = useState(recorded);
  const typing = useRef(false);
  useEffect(() => {
    if (!typing.current) setText(recorded);
  }, [recorded]);
  const common = {
    id: `f-${field.key}`, 'data-field': field.key, value: text, placeholder: field.placeholder, maxLength: field.maxLength,
    onInput: (e: Event) => {
      typing.current = true;
      setText((e.target as HTMLInputElement).value);
    },
    onChange: (e: Event) => {
      typing.current = false;
      onChange(changeOf(field, (e.target as HTMLInputElement).value, true));
    },
  };
  return (
    <div class="field field-wide">
      <label class="field-label" for={`f-${field.key}`} title={field.help}>{label}</label>
      {field.multiline ? <textarea rows={3} {...common} /> : <input {...common} />}
    </div>
  );
}

function Field(props: FieldProps) {
  const { field, label, value, onChange } = props;
  if (field.kind === 'length' || field.kind === 'number') return <NumberField {...props} />;
  if (field.kind === 'flag')
    return (
      <label class="field field-flag" title={field.help}>
        <input type="checkbox" data-field={field.key} checked={value === true}
          onChange={(e) => onChange(changeOf(field, (e.target as HTMLInputElement).checked, true))} />
        <span>{label}</span>
      </label>
    );
  if (field.kind === 'choice') return <ChoiceField {...props} />;
  if (field.kind === 'font') return <FontField {...props} />;
  if (field.kind === 'image') return <ImageField {...props} />;
  return <TextField {...props} />;
}

// Fields the maker can lock against Randomise, the ones locked, and how to lock or unlock one.
export interface FieldLocks {
  // What Randomise makes anew ("box", "design"), for the padlocks' titles.
  noun?: string;
  lockable: readonly string[];
  locked: readonly string[];
  toggle(key: string): void;
}

// A padlock, shut when the field is locked.
export function LockButton({ label, locked, onToggle, testKey, noun }: { label: string; locked: boolean; onToggle(): void; testKey: string; noun?: string }) {
  return (
    <button type="button" class="lock-button" aria-pressed={locked} aria-label={`Lock ${label}`} title={lockTitle(label, locked, noun)}
      data-lock={testKey} onClick={onToggle}>
      <svg viewBox="0 0 16 16" width="14" height="14" aria-hidden="true">
        <path d={locked ? 'M5 7V5a3 3 0 0 1 6 0v2' : 'M5 7V5a3 3 0 0 1 5.8-1'} fill="none" stroke="currentColor" stroke-width="1.6" stroke-linecap="round" />
        <rect x="3" y="7" width="10" height="7" rx="1.5" fill={locked ? 'currentColor' : 'none'} stroke="currentColor" stroke-width="1.4" />
      </svg>
    </button>
  );
}

interface DockProps {
  panels: PanelSpec[];
  params: Params;
  units: Units;
  form?: FormState;
  onChange(change: FieldChange): void;
  onResetPanel(panel: PanelSpec): void;
  locks?: FieldLocks;
  // Section pieces shown at the top of a panel, by panel id.
  top?: Record<string, ComponentChildren>;
  fonts?: readonly FontChoice[];
  fontTools?: FontTools;
  // The section's defaults, for a font field whose font is removed.
  defaults?: Params;
}

// The text a font field previews: the first text field of its panel, else the field's own sample.
const sampleFor = (panels: readonly PanelSpec[], field: FieldSpec, params: Params): string => {
  const text = panels.find((panel) => panel.fields.includes(field))?.fields.find((f) => f.kind === 'text');
  const written = text ? valueAt(params, text.key) : '';
  return previewText(typeof written === 'string' && written.trim() ? written : field.sample ?? '');
};

export function Dock({ panels, params, units, form, onChange, onResetPanel, locks, top, fonts, fontTools, defaults }: DockProps) {
  const [closed, setClosed] = useState<Record<string, boolean>>({});
  const isClosed = (panel: PanelSpec) => closed[panel.id] ?? panel.open === false;
  const hidden = new Set(form?.hidden ?? []);
  const drawField = (field: FieldSpec) => {
    const label = form?.labels[field.key] ?? field.label;
    const note = form?.notes?.[field.key];
    const shown = (
      <Field key={field.key} field={field} label={label} value={valueAt(params, field.key)} units={units} enabled={form?.options?.[field.key]}
        fonts={fonts} fontTools={fontTools} onChange={onChange}
        {...(field.kind === 'font' ? { sample: sampleFor(panels, field, params), fallback: String(valueAt(defaults ?? {}, field.key) ?? '') } : {})} />
    );
    const noted = note ? <div class="field-noted" key={field.key}>{shown}<p class="field-note">{note}</p></div> : shown;
    if (!locks?.lockable.includes(field.key)) return noted;
    const locked = locks.locked.includes(field.key);
    return (
      <div class={`lockable ${locked ? 'locked' : ''}`} key={field.key}>
        {noted}
        <LockButton label={label} locked={locked} testKey={field.key} noun={locks.noun} onToggle={() => locks.toggle(field.key)} />
      </div>
    );
  };
  return (
    <div class="dock-panels">
      {panels.map((panel) => {
        const fields = panel.fields.filter((field) => !hidden.has(field.key));
        const advanced = fields.filter((field) => field.advanced);
        return (
          <section class={`panel ${isClosed(panel) ? 'closed' : ''}`} key={panel.id} data-panel={panel.id} aria-label={panel.title}>
            <header class="panel-head">
              <button type="button" class="panel-toggle" aria-expanded={!isClosed(panel)}
                onClick={() => setClosed({ ...closed, [panel.id]: !isClosed(panel) })}>
                <span class="chevron" aria-hidden="true" />
                {panel.title}
              </button>
              {panel.fields.length > 0 || panel.resetKeys?.length ? (
                <button type="button" class="icon-button" title={`Reset ${panel.title} to defaults`}
                  aria-label={`Reset ${panel.title} to defaults`} onClick={() => onResetPanel(panel)}>↺</button>
              ) : null}
            </header>
            {isClosed(panel) ? null : (
              <div class="panel-body">
                {panel.help ? <p class="panel-help">{panel.help}</p> : null}
                {top?.[panel.id] ?? null}
                {fields.filter((field) => !field.advanced).map(drawField)}
                {advanced.length > 0 ? (
                  <details class="advanced" data-advanced={panel.id}>
                    <summary>Advanced</summary>
                    {advanced.map(drawField)}
                  </details>
                ) : null}
                {panel.note ? <p class="panel-note">{panel.note}</p> : null}
              </div>
            )}
          </section>
        );
      })}
    </div>
  );
}
