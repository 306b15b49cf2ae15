// The settings dock: collapsible panels of fields, each panel with its own reset. Which fields show
// and labels that depend on the record come from the engine (FormState).
import type { ComponentChildren } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import { displayValue, fieldStep, toMillimetres, type Units } from '../format';
import type { FieldSpec, FormState, PanelSpec, Params } from './engine';
import { lockTitle } from './locks';
import { partialAt, valueAt } from './record';

// A change of some settings, as a partial record ({fit: {mode: "auto"}} for "fit.mode"). A pending
// change (a drag in progress) is committed to the history later.
export interface FieldChange {
  change: Params;
  commit: boolean;
  toast?: string;
  material?: unknown;
}

interface FieldProps {
  field: FieldSpec;
  label: string;
  value: unknown;
  units: Units;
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

  return (
    <div class="field">
      <label class="field-label scrub" for={`f-${field.key}`} title={field.help ?? 'Drag left or right to change'}
        onPointerDown={(e) => {
          e.preventDefault();
          scrub(e);
        }}>{label}</label>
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
  if (field.kind === 'choice') {
    const chosen = (field.options ?? []).find((o) => o.value === String(value ?? ''));
    return (
      <div class="field">
        <label class="field-label" for={`f-${field.key}`} title={field.help}>{label}</label>
        <select id={`f-${field.key}`} data-field={field.key} value={String(value ?? '')} title={chosen?.title}
          onChange={(e) => {
            const picked = (e.target as HTMLSelectElement).value;
            onChange(changeOf(field, field.numeric ? Number(picked) : picked, true));
          }}>
          {(field.options ?? []).map((o) => <option key={o.value} value={o.value} title={o.title}>{o.label}</option>)}
        </select>
      </div>
    );
  }
  return (
    <div class="field field-wide">
      <label class="field-label" for={`f-${field.key}`} title={field.help}>{label}</label>
      <input id={`f-${field.key}`} data-field={field.key} value={String(value ?? '')}
        onChange={(e) => onChange(changeOf(field, (e.target as HTMLInputElement).value, true))} />
    </div>
  );
}

// Fields the maker can lock against Randomise, the ones locked, and how to lock or unlock one.
export interface FieldLocks {
  lockable: readonly string[];
  locked: readonly string[];
  toggle(key: string): void;
}

// A padlock, shut when the field is locked.
export function LockButton({ label, locked, onToggle, testKey }: { label: string; locked: boolean; onToggle(): void; testKey: string }) {
  return (
    <button type="button" class="lock-button" aria-pressed={locked} aria-label={`Lock ${label}`} title={lockTitle(label, locked)}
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
}

export function Dock({ panels, params, units, form, onChange, onResetPanel, locks, top }: DockProps) {
  const [closed, setClosed] = useState<Record<string, boolean>>({});
  const hidden = new Set(form?.hidden ?? []);
  return (
    <div class="dock-panels">
      {panels.map((panel) => (
        <section class={`panel ${closed[panel.id] ? 'closed' : ''}`} key={panel.id} data-panel={panel.id} aria-label={panel.title}>
          <header class="panel-head">
            <button type="button" class="panel-toggle" aria-expanded={!closed[panel.id]}
              onClick={() => setClosed({ ...closed, [panel.id]: !closed[panel.id] })}>
              <span class="chevron" aria-hidden="true" />
              {panel.title}
            </button>
            {panel.fields.length > 0 || panel.resetKeys?.length ? (
              <button type="button" class="icon-button" title={`Reset ${panel.title} to defaults`}
                aria-label={`Reset ${panel.title} to defaults`} onClick={() => onResetPanel(panel)}>↺</button>
            ) : null}
          </header>
          {closed[panel.id] ? null : (
            <div class="panel-body">
              {panel.help ? <p class="panel-help">{panel.help}</p> : null}
              {top?.[panel.id] ?? null}
              {panel.fields.filter((field) => !hidden.has(field.key)).map((field) => {
                const label = form?.labels[field.key] ?? field.label;
                const shown = <Field key={field.key} field={field} label={label} value={valueAt(params, field.key)} units={units} onChange={onChange} />;
                if (!locks?.lockable.includes(field.key)) return shown;
                const locked = locks.locked.includes(field.key);
                return (
                  <div class={`lockable ${locked ? 'locked' : ''}`} key={field.key}>
                    {shown}
                    <LockButton label={label} locked={locked} testKey={field.key} onToggle={() => locks.toggle(field.key)} />
                  </div>
                );
              })}
              {panel.note ? <p class="panel-note">{panel.note}</p> : null}
            </div>
          )}
        </section>
      ))}
    </div>
  );
}
