// The pickers above the canvas: each shows the current choice with the engine's drawing of it and
// opens a row of every option. A section says which rows it has.
import { useEffect, useRef, useState } from 'preact/hooks';
import { LockButton, type FieldLocks } from './dock';
import type { SectionEngine } from './engine';
import { svgDataUrl } from './preview';

// An engine drawing as a picture: never as markup in the page.
export function EngineDrawing({ svg, class: className }: { svg: string; class?: string }) {
  return svg ? <img class={className} alt="" src={svgDataUrl(svg)} /> : <span class={className} />;
}

export interface RailChoice {
  value: string;
  label: string;
  title?: string;
  // An option the record cannot take now.
  disabled?: boolean;
}

function useRailDrawing(engine: SectionEngine, rail: string, value: string | null | undefined): string {
  const [svg, setSvg] = useState('');
  useEffect(() => {
    let alive = true;
    if (value) engine.rail(rail, value).then((drawn) => alive && setSvg(drawn), () => {});
    else setSvg('');
    return () => {
      alive = false;
    };
  }, [rail, value]);
  return svg;
}

function RailOption({ engine, rail, option, chosen, onPick }: {
  engine: SectionEngine; rail: string; option: RailChoice; chosen: boolean; onPick(): void;
}) {
  const svg = useRailDrawing(engine, rail, option.value);
  return (
    <button type="button" class="rail-option" aria-pressed={chosen} title={option.title ?? option.label} data-rail={`${rail}-${option.value}`}
      disabled={option.disabled} onClick={onPick}>
      <EngineDrawing svg={svg} class="rail-picture" />
      <span class="rail-label">{option.label}</span>
    </button>
  );
}

export interface RailRow {
  rail: string;
  // The record's field the row sets, when the row is one field a maker can lock.
  field?: string;
  title: string;
  options: RailChoice[];
  chosen: string | null | undefined;
  pick(value: string): void;
}

// One picker: the current choice with its picture; it opens the row of every option.
function Picker({ engine, row, open, onOpen, locks }: {
  engine: SectionEngine; row: RailRow; open: boolean; onOpen(open: boolean): void; locks?: FieldLocks;
}) {
  const current = row.options.find((o) => o.value === row.chosen);
  const svg = useRailDrawing(engine, row.rail, current?.value);
  const field = row.field;
  const locked = field !== undefined && (locks?.locked.includes(field) ?? false);
  return (
    <div class={`picker ${locked ? 'locked' : ''}`}>
      <button type="button" class="picker-current" aria-expanded={open} aria-haspopup="true" data-picker={row.rail}
        onClick={() => onOpen(!open)}>
        <EngineDrawing svg={svg} class="rail-picture" />
        <span class="picker-text">
          <span class="picker-title">{row.title}</span>
          <span class="picker-value">{current?.label ?? 'Your own'}</span>
        </span>
        <span class="picker-caret" aria-hidden="true">▾</span>
      </button>
      {field !== undefined && locks?.lockable.includes(field) ? (
        <LockButton label={row.title} locked={locked} testKey={field} noun={locks.noun} onToggle={() => locks.toggle(field)} />
      ) : null}
      {open ? (
        <div class="rail" role="group" aria-label={row.title}>
          {row.options.map((option) => (
            <RailOption key={option.value} engine={engine} rail={row.rail} option={option} chosen={row.chosen === option.value}
              onPick={() => {
                row.pick(option.value);
                onOpen(false);
              }} />
          ))}
        </div>
      ) : null}
    </div>
  );
}

// The row of pickers; one opens at a time, and a click elsewhere or Escape closes it.
export function RailBar({ engine, rows, locks }: { engine: SectionEngine; rows: RailRow[]; locks?: FieldLocks }) {
  const [open, setOpen] = useState<string | null>(null);
  const host = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return undefined;
    const away = (e: Event) => {
      if (e instanceof KeyboardEvent ? e.key === 'Escape' : !host.current?.contains(e.target as Node)) setOpen(null);
    };
    document.addEventListener('pointerdown', away);
    document.addEventListener('keydown', away);
    return () => {
      document.removeEventListener('pointerdown', away);
      document.removeEventListener('keydown', away);
    };
  }, [open]);
  return (
    <div class="rails" ref={host} aria-label="Pickers">
      {rows.map((row) => (
        <Picker key={row.rail} engine={engine} row={row} locks={locks} open={open === row.rail} onOpen={(next) => setOpen(next ? row.rail : null)} />
      ))}
    </div>
  );
}

