// Drawings (SVG, DXF) and pictures (PNG, JPEG, WebP) from outside, taken by Import… or dropped on the
// editor: the engine reads one into a new Studio project of its own (a drawing's paths on cut layers by
// colour, a picture as one image to engrave, on a sheet), and the dialog shows what was read and saves
// the project file. A file that cannot be read gets the engine's one sentence.
import { useRef, useState } from 'preact/hooks';
import { type Bridge, failureMessage } from '../bridge';
import { base64FromBytes, bytesFromBase64, platform } from '../platform';
import type { Toaster } from '../toasts';
import { Modal } from './modal';

export const isDrawingName = (name: string): boolean => /\.(svg|dxf|png|jpe?g|webp)$/i.test(name);
// The engine refuses a larger file in its own words; one byte past the limit is enough for that.
export const DRAWING_READ_LIMIT = 40 * 1024 * 1024 + 1;
// Larger drawings are not previewed (the picture would cost more than it shows).
const PREVIEW_LIMIT = 5 * 1024 * 1024;

interface DrawingLayer { name: string; colour: string; paths: number }

export interface ImportedDrawing {
  fileName: string;
  kind: 'svg' | 'dxf' | 'picture';
  paths: number;
  width: number;
  height: number;
  layers: DrawingLayer[];
  warnings: string[];
  preview: string | null;
  project: { name: string; bytes: Uint8Array };
}

interface Answer {
  kind: 'svg' | 'dxf' | 'picture';
  mime?: string;
  paths: number;
  width: number;
  height: number;
  layers: DrawingLayer[];
  warnings: string[];
  svg?: string;
  file: { name: string; data: string };
}

const svgAddress = (text: string) => `data:image/svg+xml;base64,${base64FromBytes(new TextEncoder().encode(text))}`;

export interface DrawingImport {
  shown: ImportedDrawing | null;
  take(name: string, bytes: Uint8Array): Promise<void>;
  close(): void;
}

export function useDrawingImport(bridge: Bridge, toaster: Toaster): DrawingImport {
  const [shown, setShown] = useState<ImportedDrawing | null>(null);
  const reading = useRef(false);
  const take = async (name: string, bytes: Uint8Array) => {
    if (reading.current) return;
    reading.current = true;
    try {
      const answer = await bridge.invoke<Answer>('drawing_archive', { name, data: base64FromBytes(bytes) });
      const small = bytes.length <= PREVIEW_LIMIT;
      const mime = answer.kind === 'picture' ? answer.mime : 'image/svg+xml';
      const preview = answer.kind === 'dxf' ? (answer.svg ? svgAddress(answer.svg) : null) : small ? `data:${mime};base64,${base64FromBytes(bytes)}` : null;
      setShown({
        fileName: name, kind: answer.kind, paths: answer.paths, width: answer.width, height: answer.height, layers: answer.layers,
        warnings: answer.warnings, preview, project: { name: answer.file.name, bytes: bytesFromBase64(answer.file.data) },
      });
    } catch (failure) {
      toaster.show(failureMessage(failure, 'That file could not be read.'), 'err');
    } finally {
      reading.current = false;
    }
  };
  return { shown, take, close: () => setShown(null) };
}

const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

export function ImportedDrawingDialog({ drawing, toaster, onClose }: { drawing: ImportedDrawing; toaster: Toaster; onClose(): void }) {
  const [saving, setSaving] = useState(false);
  const save = async () => {
    setSaving(true);
    try {
      const result = await platform().saveFile({ name: drawing.project.name, data: drawing.project.bytes, mime: 'application/zip', intent: 'save' });
      if (!result.saved) {
        toaster.show(result.message);
        return;
      }
      toaster.show(result.message, 'ok', result.path);
      onClose();
    } catch (failure) {
      toaster.show(`Could not save: ${failureMessage(failure, 'the file could not be written').replace(/\.$/, '')}.`, 'err');
    } finally {
      setSaving(false);
    }
  };
  return (
    <Modal title={`Imported ${drawing.fileName}`} onClose={onClose}>
      <div class="imported-drawing" data-testid="imported-drawing">
        {drawing.preview ? <img class="imported-drawing-preview" src={drawing.preview} alt={drawing.fileName} /> : null}
        <p data-testid="imported-drawing-summary">
          {plural(drawing.paths, 'object', 'objects')} on {plural(drawing.layers.length, 'layer', 'layers')}, {drawing.width} × {drawing.height} mm.
        </p>
        <ul class="imported-drawing-layers">
          {drawing.layers.map((layer) => (
            <li key={`${layer.name}-${layer.colour}`}>
              <span class="swatch" style={{ background: layer.colour }} /> {layer.name}: {plural(layer.paths, 'object', 'objects')}
            </li>
          ))}
        </ul>
        {drawing.warnings.length ? (
          <ul class="imported-drawing-warnings" data-testid="imported-drawing-warnings">
            {drawing.warnings.map((warning) => <li key={warning}>{warning}</li>)}
          </ul>
        ) : null}
        <p class="field-note">It becomes a new Studio project, on a sheet of its own. Studio projects open in the online Studio, which this build does not have: save the project file to open it there.</p>
      </div>
      <div class="dialog-actions">
        <button type="button" onClick={onClose}>Close</button>
        <button type="button" class="primary" disabled={saving} onClick={save}>Save Studio project…</button>
      </div>
    </Modal>
  );
}
