// The export dialog: the formats this section's engine writes, with each format's note and cut order
// from the engine's format table, the sheet and resolution options, and the button that exports.
import { useEffect, useState } from 'preact/hooks';
import type { Bridge } from '../bridge';
import type { ExportRequest } from './engine';

interface Format {
  key: string;
  name: string;
  about: string;
  cutOrder: string;
  raster: boolean;
}

// The formats the hinge box writes; the format table may list more.
const WRITTEN = ['svg', 'png', 'jpg'];
const RESOLUTIONS: [NonNullable<ExportRequest['dpi']>, string][] = [[72, '72 (screen)'], [150, '150'], [300, '300 (print)'], [600, '600 (high)']];

export function ExportOptions({ bridge, sheets, onExport }: { bridge: Bridge; sheets: number; onExport(request: ExportRequest): void }) {
  const [formats, setFormats] = useState<Format[]>([]);
  const [format, setFormat] = useState<ExportRequest['format']>('svg');
  const [split, setSplit] = useState(false);
  const [dpi, setDpi] = useState<NonNullable<ExportRequest['dpi']>>(300);
  useEffect(() => {
    bridge.invoke<Format[]>('export_formats').then(
      (list) => setFormats(list.filter((f) => WRITTEN.includes(f.key))),
      () => setFormats([{ key: 'svg', name: 'SVG', about: '', cutOrder: '', raster: false }]),
    );
  }, [bridge]);
  const chosen = formats.find((f) => f.key === format);
  const zip = !chosen?.raster && split && sheets > 1;
  return (
    <form class="export-options" onSubmit={(e) => {
      e.preventDefault();
      onExport({ format, ...(chosen?.raster ? { dpi } : { split: zip }) });
    }}>
      <fieldset class="format-list">
        <legend>Format</legend>
        {formats.map((f) => (
          <label key={f.key} class="choice">
            <input type="radio" name="format" value={f.key} checked={format === f.key}
              onChange={() => setFormat(f.key as ExportRequest['format'])} />
            <span>{f.name}</span>
          </label>
        ))}
      </fieldset>
      {chosen?.about ? <p class="hint">{chosen.about}</p> : null}
      {chosen?.cutOrder ? <p class="hint">{chosen.cutOrder}</p> : null}
      {!chosen?.raster && sheets > 1 ? (
        <label class="inline"><span>Sheets</span>
          <select value={split ? 'zip' : 'one'} onChange={(e) => setSplit((e.target as HTMLSelectElement).value === 'zip')}>
            <option value="one">All in one file</option>
            <option value="zip">One file per sheet (ZIP)</option>
          </select>
        </label>
      ) : null}
      {chosen?.raster ? (
        <label class="inline"><span>Resolution</span>
          <select value={String(dpi)} onChange={(e) => setDpi(Number((e.target as HTMLSelectElement).value) as typeof dpi)}>
            {RESOLUTIONS.map(([value, label]) => <option key={value} value={value}>{label}</option>)}
          </select>
        </label>
      ) : null}
      <div class="dialog-actions">
        <button type="submit" class="primary" data-testid="export-go">{zip ? 'Download ZIP' : `Export ${chosen?.name ?? 'SVG'}`}</button>
      </div>
    </form>
  );
}
