// Sheet controls: the sheet preset, turning the sheet, rows or nesting, resizing to fit sheets with a
// preview first, the resize card and the status line. The engine words the status and the card.
import { useState } from 'preact/hooks';
import type { FieldChange } from './dock';
import type { Arranged, Choices, Params, SectionEngine } from './engine';
import { groupBy } from './section';

const num = (v: unknown, fallback: number): number => (typeof v === 'number' && Number.isFinite(v) ? v : fallback);
const size = (v: number) => String(Math.round(v * 10) / 10);

// The preset whose size the sheet has (either way round), within 0.05 mm.
export function presetOf(sheets: Choices['sheets'], w: number, h: number): string {
  const near = (a: number, b: number) => Math.abs(a - b) <= 0.05;
  return sheets.find((s) => (near(s.w, w) && near(s.h, h)) || (near(s.w, h) && near(s.h, w)))?.id ?? '';
}

export function SheetControls({ engine, params, arranged, choices, onChange, onError }: {
  engine: SectionEngine; params: Params; arranged: Arranged | null; choices: Choices | null;
  onChange(change: FieldChange): void; onError(message: string): void;
}) {
  const w = num(params.bedW, 600);
  const h = num(params.bedH, 400);
  const fit = (params.fit ?? {}) as { mode?: string; sheets?: number };
  const mode = fit.mode ?? 'off';
  const [count, setCount] = useState(2);
  const [preview, setPreview] = useState<{ sheets: number; card: string; fits: boolean } | null>(null);
  const sheets = choices?.sheets ?? [];

  const tryFit = async (n: number) => {
    try {
      const answer = await engine.update({ ...params, fit: { mode: 'sheets', sheets: n } });
      setPreview({ sheets: n, card: answer.arranged.resizeCard ?? '', fits: answer.arranged.fits });
    } catch (failure) {
      onError((failure as { message?: string })?.message ?? 'The fitted size could not be worked out.');
    }
  };

  return (
    <div class="sheet-controls" data-testid="sheet-controls">
      <div class="field field-wide">
        <label class="field-label" for="f-sheet-preset">Sheet preset</label>
        <select id="f-sheet-preset" data-field="sheetPreset" value={presetOf(sheets, w, h)} onChange={(e) => {
          const picked = sheets.find((s) => s.id === (e.target as HTMLSelectElement).value);
          if (picked) onChange({ change: { bedW: picked.w, bedH: picked.h }, commit: true });
        }}>
          <option value="">Custom size</option>
          {groupBy(sheets, (s) => s.group).map(([group, list]) => (
            <optgroup key={group} label={group}>{list.map((s) => <option key={s.id} value={s.id}>{s.name}</option>)}</optgroup>
          ))}
        </select>
      </div>
      <div class="panel-actions">
        <button type="button" disabled={Math.abs(w - h) <= 0.05} onClick={() => onChange({ change: { bedW: h, bedH: w }, commit: true })}>
          Turn sheet ({size(h)} × {size(w)} mm)</button>
      </div>
      <div class="field-stack">
        <span class="field-label">Layout</span>
        <div class="segmented" role="group" aria-label="Layout">
          <button type="button" aria-pressed={mode === 'off'} title="Parts in rows on one sheet, at the design size"
            onClick={() => onChange({ change: { fit: { mode: 'off' } }, commit: true })}>In rows</button>
          <button type="button" aria-pressed={mode === 'auto'} title="Keep the design size and nest the parts on as many sheets as needed"
            onClick={() => onChange({ change: { fit: { mode: 'auto' } }, commit: true })}>Nest on sheets</button>
        </div>
      </div>
      <div class="field-stack">
        <span class="field-label">Resize to fit</span>
        <div class="segmented" role="group" aria-label="Resize to fit">
          <button type="button" onClick={() => tryFit(1)}>1 sheet…</button>
          <button type="button" onClick={() => tryFit(count)}>N sheets…</button>
          <input type="number" min={2} max={20} value={count} aria-label="Number of sheets"
            onChange={(e) => setCount(Math.min(20, Math.max(2, Math.round(Number((e.target as HTMLInputElement).value) || 2))))} />
        </div>
      </div>
      {preview ? (
        <div class="resize-card" role="status">
          <p>{preview.card}</p>
          <div class="panel-actions">
            <button type="button" onClick={() => setPreview(null)}>Cancel</button>
            <button type="button" class="primary" disabled={!preview.fits} onClick={() => {
              onChange({ change: { fit: { mode: 'sheets', sheets: preview.sheets } }, commit: true, toast: `${preview.card} Ctrl+Z undoes it.` });
              setPreview(null);
            }}>Resize</button>
          </div>
        </div>
      ) : null}
      {!preview && mode === 'sheets' && arranged?.resizeCard ? (
        <div class="resize-card" data-testid="resize-card">
          <p>{arranged.resizeCard}</p>
          <button type="button" onClick={() => onChange({ change: { fit: { mode: 'auto' } }, commit: true })}>Restore the design size</button>
        </div>
      ) : null}
      {arranged?.sheetStatus ? <p class="sheet-status" data-testid="sheet-status">{arranged.sheetStatus}</p> : null}
    </div>
  );
}
