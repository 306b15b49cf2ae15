// The font picker of every font field: the current font's name, and when opened a search, filters by
// category (and "Yours"), each font with a preview of the design's text in it and what it lacks, the
// maker's own fonts with their remove prompt, and Upload font…. Fonts that cannot set the whole text
// (a script they do not cover, letters they lack) come last; what the picker does is told in toasts.
import { useEffect, useRef, useState } from 'preact/hooks';
import type { FontChoice } from './dock';
import { byCoverage, searchFonts, UPLOAD_FOR_SCRIPT, type FontCoverage, type FontPreview, type FontTools } from './fonts';

const ALL = 'All';
const YOURS = 'Yours';
const THIN_HINT = 'Fine strokes: best engraved, or use Thicken so they cut cleanly.';
const UPLOAD_NOTE = 'Uploaded .ttf, .otf or .woff files are kept in this browser on this device. When you are signed in, an export built on the server sends the font to Corvane only to build that one file; it is not stored or shared. You are responsible for having a license that lets you use the font this way.';

// The box around every point of flattened path data ("M x,y L x,y … Z").
export function pathBox(pathData: string): [number, number, number, number] | null {
  const numbers = (pathData.match(/-?\d+(\.\d+)?(e-?\d+)?/g) ?? []).map(Number);
  if (numbers.length < 2) return null;
  let [x0, y0, x1, y1] = [Infinity, Infinity, -Infinity, -Infinity];
  for (let i = 0; i + 1 < numbers.length; i += 2) {
    x0 = Math.min(x0, numbers[i]);
    x1 = Math.max(x1, numbers[i]);
    y0 = Math.min(y0, numbers[i + 1]);
    y1 = Math.max(y1, numbers[i + 1]);
  }
  return [x0, y0, Math.max(x1 - x0, 0.1), Math.max(y1 - y0, 0.1)];
}

// "Lacks “Ł” “ż”": what a font cannot set of the text.
export const lacksText = (missing: readonly string[]): string => `Lacks ${missing.map((c) => `“${c}”`).join(' ')}`;

// One font of the list: its name, and the preview once the row comes within 120 px of the view.
function FontRow({ font, sample, tools, coverage, chosen, onPick }: {
  font: FontChoice; sample: string; tools?: FontTools; coverage?: FontCoverage; chosen: boolean; onPick(): void;
}) {
  const row = useRef<HTMLButtonElement>(null);
  const [preview, setPreview] = useState<FontPreview | null>(null);
  useEffect(() => {
    const element = row.current;
    if (!element || !tools) return undefined;
    let alive = true;
    const observer = new IntersectionObserver((seen) => {
      if (!seen.some((entry) => entry.isIntersecting)) return;
      observer.disconnect();
      tools.preview(font.id, sample).then((shown) => alive && setPreview(shown));
    }, { rootMargin: '120px' });
    observer.observe(element);
    return () => {
      alive = false;
      observer.disconnect();
    };
  }, [font.id, sample, tools]);
  const box = preview ? pathBox(preview.pathData) : null;
  const missing = preview?.missing ?? coverage?.missing ?? [];
  const lacks = missing.length > 0 ? lacksText(missing) : '';
  const script = coverage?.tag ?? '';
  return (
    <button type="button" ref={row} class={`font-option ${lacks || script ? 'lacks' : ''}`} role="option" aria-selected={chosen} data-font={font.id}
      title={font.thin ? THIN_HINT : font.note} onClick={onPick}>
      <span class="font-name">{font.name}</span>
      {box ? (
        <svg class="font-preview" viewBox={box.join(' ')} preserveAspectRatio="xMinYMid meet" aria-hidden="true">
          <path d={preview!.pathData} fill="currentColor" fill-rule="nonzero" />
        </svg>
      ) : <span class="font-preview" />}
      {script ? <span class="font-tag" data-testid="font-script">{script}</span>
        : lacks ? <span class="font-tag" data-testid="font-lacks">{lacks}</span> : null}
    </button>
  );
}

export function FontPicker({ id, label, value, fonts, sample, tools, fallback, onPick }: {
  id: string; label: string; value: string; fonts: readonly FontChoice[]; sample: string; tools?: FontTools;
  // The section's default font, for a design whose font is removed.
  fallback: string;
  onPick(font: string): void;
}) {
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState('');
  const [filter, setFilter] = useState(ALL);
  const [removing, setRemoving] = useState<FontChoice | null>(null);
  const [coverage, setCoverage] = useState<Map<string, FontCoverage> | null>(null);
  const current = fonts.find((f) => f.id === value);
  const yours = fonts.filter((f) => f.uploaded);
  const builtIn = fonts.filter((f) => !f.uploaded);
  const categories = [...new Set(builtIn.map((f) => f.category ?? ''))].filter(Boolean);
  const shown = byCoverage(searchFonts(filter === YOURS ? yours : filter === ALL ? fonts : builtIn.filter((f) => f.category === filter), query), coverage);
  const ids = fonts.map((f) => f.id).join('\u0000');

  // While open: what each font lacks of the text. Text in a script no built-in font covers opens on
  // the maker's own fonts when there are any.
  useEffect(() => {
    if (!open || !tools) return undefined;
    let alive = true;
    tools.coverage(sample, fonts.map((f) => f.id)).then((answer) => {
      if (!alive) return;
      setCoverage(answer);
      if (yours.length && [...(answer?.values() ?? [])].some((c) => c.tag === UPLOAD_FOR_SCRIPT)) setFilter(YOURS);
    });
    return () => {
      alive = false;
    };
  }, [open, sample, ids, tools]);

  const upload = async (file: File) => {
    if (!tools) return;
    const added = await tools.upload(file);
    if ('error' in added) {
      tools.notify(added.error, 'err');
      return;
    }
    tools.notify(added.message, 'ok');
    onPick(added.id);
  };
  const remove = async (font: FontChoice) => {
    setRemoving(null);
    try {
      await tools?.remove(font.id);
      if (value === font.id) onPick(fallback);
      tools?.notify(`Removed ${font.name} from this device`, 'ok');
    } catch {
      tools?.notify(`${font.name} could not be removed.`, 'err');
    }
  };

  return (
    <div class="field field-wide font-field">
      <label class="field-label" for={id}>{label}</label>
      <button type="button" id={id} class="font-current" aria-expanded={open} data-testid={`font-picker-${id}`} onClick={() => setOpen(!open)}>
        {current?.name ?? (value.startsWith('upload:') ? 'Uploaded font' : value)}
      </button>
      {open ? (
        <div class="font-popover" data-testid="font-popover">
          <input type="search" value={query} placeholder={`Search ${builtIn.length} free fonts`} aria-label="Search fonts"
            onInput={(e) => setQuery((e.target as HTMLInputElement).value)} />
          <div class="font-filters" role="group" aria-label="Font categories">
            {[ALL, ...categories, ...(yours.length ? [YOURS] : [])].map((name) => (
              <button type="button" key={name} aria-pressed={filter === name} onClick={() => setFilter(name)}>{name}</button>
            ))}
          </div>
          <div class="font-list" role="listbox" aria-label={label}>
            {shown.map((font) => (
              <FontRow key={font.id} font={font} sample={sample} tools={tools} coverage={coverage?.get(font.id)} chosen={font.id === value} onPick={() => {
                onPick(font.id);
                setOpen(false);
              }} />
            ))}
            {shown.length === 0 ? <p class="font-empty">No fonts match. Try another word or pick All.</p> : null}
          </div>
          {yours.length ? (
            <div class="font-yours">
              <h4>Your fonts (this device)</h4>
              {yours.map((font) => (
                <div class="font-own" key={font.id}>
                  <span>{font.name}</span>
                  <button type="button" class="link" aria-label={`Remove ${font.name}`} onClick={() => setRemoving(font)}>Remove</button>
                </div>
              ))}
            </div>
          ) : null}
          {removing ? (
            <div class="font-confirm" role="alertdialog" aria-label="Remove font">
              <p>Remove {removing.name} from this device?</p>
              <button type="button" onClick={() => setRemoving(null)}>Cancel</button>
              <button type="button" class="primary" onClick={() => remove(removing)}>Remove</button>
            </div>
          ) : null}
          <label class="button font-upload">
            Upload font…
            <input type="file" accept=".ttf,.otf,.woff,.woff2" hidden data-testid="font-upload" onChange={(e) => {
              const input = e.target as HTMLInputElement;
              const file = input.files?.[0];
              input.value = '';
              if (file) upload(file);
            }} />
          </label>
          <p class="field-note">{UPLOAD_NOTE}</p>
        </div>
      ) : null}
    </div>
  );
}
