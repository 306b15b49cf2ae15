// Share: the design inside a share code, with no file and no upload. This build has no website, so no
// link opens it in a browser; the code is copied and sent, and opened again here by pasting it (a
// link from the website works too). Pictures travel only when asked; uploaded fonts never do.
import { useEffect, useState } from 'preact/hooks';
import { failureMessage, type Bridge } from '../bridge';
import type { Toaster } from '../toasts';
import type { Design } from './design';
import type { Params, SectionEngine } from './engine';
import { Modal } from './modal';

export const LONG_LINK = 8000;

interface Shared {
  code: string;
  images: number;
  fonts: number;
}

// What the code leaves out and how long it is, as the dialog says it.
export function shareNotes(shared: Shared): string[] {
  const notes = [`${shared.code.length} characters.${shared.code.length > LONG_LINK ? ' Some apps cut links this long; send a project file (File › Save project) instead.' : ''}`];
  if (shared.images > 0) notes.push(`Left out: ${shared.images} picture${shared.images === 1 ? '' : 's'}. The design shows its default picture instead.`);
  if (shared.fonts > 0) notes.push(`Left out: ${shared.fonts} uploaded font${shared.fonts === 1 ? '' : 's'}. Uploaded fonts stay on this device; the link uses the default font instead.`);
  return notes;
}

export function ShareDialog({ bridge, engine, toaster, design, params, close }: {
  bridge: Bridge; engine: SectionEngine; toaster: Toaster; design: Design; params: Params; close(): void;
}) {
  const [pictures, setPictures] = useState(false);
  const [shared, setShared] = useState<Shared | null>(null);
  const [hasImages, setHasImages] = useState(false);
  const [pasted, setPasted] = useState('');
  useEffect(() => {
    let alive = true;
    bridge.invoke<Shared>('project_share', { section: engine.product, params, defaults: design.catalogue.defaults, pictures })
      .then((answer) => {
        if (!alive) return;
        setShared(answer);
        if (answer.images > 0) setHasImages(true);
      }, (failure) => toaster.show(failureMessage(failure, 'This design could not be put in a share code.'), 'err'));
    return () => {
      alive = false;
    };
  }, [params, pictures]);

  const open = async () => {
    const opened = await bridge.invoke<{ p: string; params: Params } | null>('project_share_open', { code: pasted }).catch(() => null);
    if (!opened) {
      toaster.show('That is not a share code Corvane can open.', 'err');
      return;
    }
    if (opened.p !== engine.product && !(opened.p === 'hinge' && engine.product === 'hinge-box')) {
      toaster.show('That share code holds a design of another section. Open it in that section’s editor.', 'err');
      return;
    }
    try {
      const record = await engine.merge(opened.params);
      close();
      design.apply(record, true);
      const name = typeof record.name === 'string' && record.name ? record.name : 'the shared design';
      toaster.show(`Remixing “${name}”: it is your design here now. Ctrl+Z returns to your last design.`);
    } catch {
      toaster.show('That shared design could not be read.', 'err');
    }
  };

  return (
    <Modal title="Share" onClose={close}>
      <p>This copy of Corvane has no website, so it cannot make a link that opens in a web browser. Copy the share code
        below and send it; whoever has Corvane pastes it under Open a share code to get this design. Nothing is uploaded.</p>
      <textarea class="copy-file" readOnly rows={5} value={shared?.code ?? ''} data-testid="share-code" aria-label="Share code"
        onFocus={(e) => (e.target as HTMLTextAreaElement).select()} />
      {shared ? shareNotes(shared).map((note) => <p class="hint" key={note}>{note}</p>) : null}
      {hasImages ? (
        <label class="check"><input type="checkbox" checked={pictures} onChange={(e) => setPictures((e.target as HTMLInputElement).checked)} /> Send pictures too</label>
      ) : null}
      <div class="dialog-actions">
        <button type="button" disabled={!shared} onClick={() => shared && navigator.clipboard?.writeText(shared.code)
          .then(() => toaster.show('Share code copied', 'ok'), () => toaster.show('Select the code and copy it with Ctrl+C.', 'err'))}>Copy</button>
      </div>
      <h4>Open a share code</h4>
      <form class="row" onSubmit={(e) => {
        e.preventDefault();
        open();
      }}>
        <input value={pasted} onInput={(e) => setPasted((e.target as HTMLInputElement).value)} placeholder="Paste a share code or link"
          aria-label="Share code to open" data-testid="share-open" />
        <button type="submit" disabled={!pasted.trim()}>Open</button>
      </form>
      <div class="dialog-actions"><button type="button" class="primary" onClick={close}>Done</button></div>
    </Modal>
  );
}
