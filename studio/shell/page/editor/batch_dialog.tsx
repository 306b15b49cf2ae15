// A names list: one design per name (typed one a line, or read from a CSV file), exported by the
// engine as one zip of files with summary.csv. The engine reads the list and says what is wrong with it.
import { useState } from 'preact/hooks';
import { failureMessage } from '../bridge';
import { platform } from '../platform';
import type { Toaster } from '../toasts';
import type { Params, SectionEngine } from './engine';
import { Modal } from './modal';

const MAX_LIST_BYTES = 1_000_000;

export function BatchDialog({ engine, toaster, settled, close }: {
  engine: SectionEngine; toaster: Toaster; settled(): Promise<Params | null>; close(): void;
}) {
  const [text, setText] = useState('');
  const [busy, setBusy] = useState(false);
  const [note, setNote] = useState('');
  const batch = engine.batch;
  const readFile = async (file: File | undefined) => {
    if (!file) return;
    if (file.size > MAX_LIST_BYTES) {
      setNote('That list is over 1 MB. Use a shorter one.');
      return;
    }
    setNote('');
    setText(await file.text());
  };
  const run = async () => {
    const params = await settled();
    if (!params || !batch) return;
    setBusy(true);
    try {
      const file = await batch(params, text);
      const saved = await platform().saveFile({ name: file.name, data: file.data, mime: file.mime, intent: 'export' });
      if (!saved.saved) {
        toaster.show(saved.message);
        return;
      }
      toaster.show(saved.message, 'ok', saved.path);
      close();
    } catch (failure) {
      setNote(failureMessage(failure, 'The batch could not be made.'));
    } finally {
      setBusy(false);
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
      {note ? <p class="field-note" role="alert">{note}</p> : null}
      <div class="dialog-actions">
        <button type="button" disabled={busy} onClick={close}>Cancel</button>
        <button type="button" class="primary" disabled={busy || text.trim() === ''} data-testid="batch-export" onClick={run}>
          {busy ? 'Making the designs…' : 'Export zip'}</button>
      </div>
    </Modal>
  );
}
