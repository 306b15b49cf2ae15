// The settings dock: collapsible panels of fields, each panel with its own reset.
import type { ComponentChildren } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import { displayValue, fieldStep, toMillimetres, type Units } from '../format';
import type { FieldSpec, PanelSpec, Params } from './engine';

export interface FieldChange {
  key: string;
  value: unknown;
  commit: boolean;
}

interface FieldProps {
  field: FieldSpec;
  value: unknown;
  units: Units;
  onChange(change: FieldChange): void;
}

function NumberField({ field, value, units, onChange }: FieldProps) {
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
  const send = (next: number, commit: boolean) => onChange({ key: field.key, value: Math.round(next * 1000) / 1000, commit });

  const commitText = () => {
    editing.current = false;
    const typed = Number.parseFloat(text.replace(',', '.'));
    if (!Number.isFinite(typed)) {
      setText(displayValue(mm, shownUnits));
      return;
    }
    send(isLength ? toMillimetres(typed, shownUnits) : typed, true);
  };

  const scrub = (e: PointerEvent) => {
    const startX = e.clientX;
    const start = Number.isFinite(mm) ? mm : 0;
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
        }}>{field.label}</label>
      <div class="field-input">
        <input
          id={`f-${field.key}`}
          data-field={field.key}
          inputMode="decimal"
          value={text}
          onFocus={() => (editing.current = true)}
          onInput={(e) => setText((e.target as HTMLInputElement).value)}
          onBlur={commitText}
          onKeyDown={(e) => {
            if (e.key === 'Enter') (e.target as HTMLInputElement).blur();
            else if (e.key === 'ArrowUp' || e.key === 'ArrowDown') {
              e.preventDefault();
              editing.current = false;
              send((Number.isFinite(mm) ? mm : 0) + (e.key === 'ArrowUp' ? 1 : -1) * step(e.shiftKey), true);
            }
          }}
        />
        {isLength ? <span class="unit">{shownUnits === 'in' ? 'in' : 'mm'}</span> : null}
      </div>
    </div>
  );
}

function Field(props: FieldProps) {
  const { field, value, onChange } = props;
  if (field.kind === 'length' || field.kind === 'number') return <NumberField {...props} />;
  if (field.kind === 'flag')
    return (
      <label class="field field-flag">
        <input type="checkbox" data-field={field.key} checked={value === true}
          onChange={(e) => onChange({ key: field.key, value: (e.target as HTMLInputElement).checked, commit: true })} />
        <span>{field.label}</span>
      </label>
    );
  if (field.kind === 'choice')
    return (
      <div class="field">
        <label class="field-label" for={`f-${field.key}`}>{field.label}</label>
        <select id={`f-${field.key}`} data-field={field.key} value={String(value ?? '')}
          onChange={(e) => onChange({ key: field.key, value: (e.target as HTMLSelectElement).value, commit: true })}>
          {(field.options ?? []).map((o) => <option key={o.value} value={o.value}>{o.label}</option>)}
        </select>
      </div>
    );
  return (
    <div class="field">
      <label class="field-label" for={`f-${field.key}`}>{field.label}</label>
      <input id={`f-${field.key}`} data-field={field.key} value={String(value ?? '')}
        onChange={(e) => onChange({ key: field.key, value: (e.target as HTMLInputElement).value, commit: true })} />
    </div>
  );
}

interface DockProps {
  panels: PanelSpec[];
  params: Params;
  units: Units;
  onChange(change: FieldChange): void;
  onResetPanel(panel: PanelSpec): void;
  // Section pieces shown at the top of a panel, by panel id.
  top?: Record<string, ComponentChildren>;
}

export function Dock({ panels, params, units, onChange, onResetPanel, top }: DockProps) {
  const [closed, setClosed] = useState<Record<string, boolean>>({});
  return (
    <div class="dock-panels">
      {panels.map((panel) => (
        <section class={`panel ${closed[panel.id] ? 'closed' : ''}`} key={panel.id} data-panel={panel.id}>
          <header class="panel-head">
            <button type="button" class="panel-toggle" aria-expanded={!closed[panel.id]}
              onClick={() => setClosed({ ...closed, [panel.id]: !closed[panel.id] })}>
              <span class="chevron" aria-hidden="true" />
              {panel.title}
            </button>
            <button type="button" class="icon-button" title={`Reset ${panel.title} to defaults`}
              aria-label={`Reset ${panel.title} to defaults`} onClick={() => onResetPanel(panel)}>↺</button>
          </header>
          {closed[panel.id] ? null : (
            <div class="panel-body">
              {top?.[panel.id] ?? null}
              {panel.fields.map((field) => (
                <Field key={field.key} field={field} value={params[field.key]} units={units} onChange={onChange} />
              ))}
              {panel.note ? <p class="panel-note">{panel.note}</p> : null}
            </div>
          )}
        </section>
      ))}
    </div>
  );
}
