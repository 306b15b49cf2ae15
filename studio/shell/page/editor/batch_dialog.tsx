// A names list: one design per name (typed one a line, or read from a CSV file), exported by the
// engine as one zip of files with summary.csv. The engine reads the list and says what is wrong with it;
// while it works the dialog shows how far it got, and Cancel stops it. A design with a picture takes the
// pictures that the list's photo column names.
import { useRef, useState } from 'preact/hooks';
import { failureMessage } from '../bridge';
import { platform } from '../platform';
import type { Toaster } from '../toasts';
import type { BatchRun, Params, SectionEngine } from './engine';
import { Modal } from './modal';

const MAX_LIST_BYTES = 2 * 1024 * 1024;
export const BATCH_CANCELLED = 'Batch cancelled';

// The engine's line about the rows, told of the file as it was saved ("Saved <name>: 3 of 3 rows").
export function savedStatus(status: string, zipName: string, savedMessage: string): string {
  const engineSaved = `Saved ${zipName}`;
  return status.startsWith(engineSaved) ? savedMessage + status.slice(engineSaved.length) : savedMessage;
}

// A chosen picture as a data URL.
const dataUrl = (file: File) => new Promise<string>((done, failed) => {
  const reader = new FileReader();
  reader.onload = () => done(String(reader.result));
  reader.onerror = () => failed(reader.error);
  reader.readAsDataURL(file);
});

export function BatchDialog({ engine, toaster, settled, close }: {
  engine: SectionEngine; toaster: Toaster; settled(): Promise<Params | null>; close(): void;
}) {
  const [text, setText] = useState('');
  const [busy, setBusy] = useState(false);
  const [progress, setProgress] = useState<{ done: number; rows: number } | null>(null);
  const [note, setNote] = useState('');
  const [photos, setPhotos] = useState<Record<string, string>>({});
  const running = useRef<BatchRun | null>(null);
  const batch = engine.batch;
  const readFile = async (file: File | undefined) => {
    if (!file) return;
    if (file.size > MAX_LIST_BYTES) {
      setNote('That file is larger than 2 MB.');
      return;
    }
    setNote('');
    setText(await file.text());
  };
  const readPhotos = async (files: FileList | null | undefined) => {
    const chosen = [...(files ?? [])];
    try {
      setPhotos(Object.fromEntries(await Promise.all(chosen.map(async (file) => [file.name, await dataUrl(file)]))));
    } catch {
      setNote('Those pictures could not be read. Choose them again.');
    }
  };
  const run = async () => {
    const params = await settled();
    if (!params || !batch) return;
    setBusy(true);
    setNote('');
    setProgress(null);
    try {
      running.current = batch(params, text, (done, rows) => setProgress({ done, rows }), engine.batchPhotos ? photos : undefined);
      const file = await running.current.file;
      if (file.count === 0) {
        setNote(file.status);
        return;
      }
      const saved = await platform().saveFile({ name: file.name, data: file.data, mime: file.mime, intent: 'export' });
      if (!saved.saved) {
        toaster.show(saved.message);
        return;
      }
      toaster.show(savedStatus(file.status, file.name, saved.message), 'ok', saved.path);
      close();
    } catch (failure) {
      if ((failure as { kind?: string } | null)?.kind === 'cancelled') toaster.show(BATCH_CANCELLED);
      else setNote(failureMessage(failure, 'The batch could not be made.'));
    } finally {
      running.current = null;
      setBusy(false);
      setProgress(null);
    }
  };
  return (
    <Modal title="Names list" onClose={busy ? undefined : close}>
      <p class="hint">One design per name, all in one zip with a summary.csv. Type one name a line, or read a CSV file.</p>
      <textarea rows={8} class="batch-names" aria-label="Names" data-testid="batch-names" value={text} disabled={busy}
        onInput={(e) => setText((e.target as HTMLTextAreaElement).value)} />
      <label class="inline"><span>CSV file</span>
        <input type="file" accept=".csv,.txt,text/csv,text/plain" disabled={busy} onChange={(e) => readFile((e.target as HTMLInputElement).files?.[0])} />
      </label>
      {engine.batchPhotos ? (
        <label class="inline" title="The pictures that the list's photo column names, one per row"><span>Pictures</span>
          <input type="file" multiple accept="image/png,image/jpeg,image/webp" disabled={busy} data-testid="batch-photos"
            onChange={(e) => readPhotos((e.target as HTMLInputElement).files)} />
        </label>
      ) : null}
      {busy ? (
        <p class="batch-progress" role="status" data-testid="batch-progress">
          <progress max={progress?.rows || 1} value={progress?.done ?? 0} />
          {progress ? ` Making design ${Math.min(progress.done + 1, progress.rows)} of ${progress.rows}…` : ' Reading the list…'}
        </p>
      ) : null}
      {note ? <p class="field-note" role="alert">{note}</p> : null}
      <div class="dialog-actions">
        <button type="button" data-testid="batch-cancel" onClick={() => (busy ? running.current?.cancel() : close())}>Cancel</button>
        <button type="button" class="primary" disabled={busy || text.trim() === ''} data-testid="batch-export" onClick={run}>
          {busy ? 'Making the designs…' : 'Export zip'}</button>
      </div>
    </Modal>
  );
}
