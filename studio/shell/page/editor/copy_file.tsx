// "Copy your file": a file this view could not hand to a download, shown as text to copy and save by
// hand, so nothing is lost. A file that is not text (a PDF, a picture, a zip) cannot travel that way;
// the dialog says so and what can.
import { Modal } from './modal';

export interface FileToCopy {
  name: string;
  // Null when the file is not text.
  text: string | null;
}

// The host never took the file: the view could not reach it (the host's own refusals have their kinds
// and sentences).
export const neverTaken = (failure: unknown): boolean => (failure as { kind?: string })?.kind === 'server';

const TEXT_TYPES = /^(text\/.*|image\/svg\+xml|application\/(dxf|xml|json))$/;

// The file as text to copy: its text when its type is a text type and its bytes are UTF-8.
export function fileToCopy(name: string, data: string | Uint8Array, mime: string): FileToCopy {
  if (typeof data === 'string') return { name, text: data };
  if (!TEXT_TYPES.test(mime)) return { name, text: null };
  try {
    return { name, text: new TextDecoder('utf-8', { fatal: true }).decode(data) };
  } catch {
    return { name, text: null };
  }
}

export function CopyYourFile({ file, onClose }: { file: FileToCopy; onClose(): void }) {
  const { text } = file;
  return (
    <Modal title="Copy your file" onClose={onClose}>
      {text === null ? (
        <p>This view can't start a download, and {file.name} is not a text file, so it cannot be copied by hand. Export the
          drawing as SVG or DXF to copy it, or save it from the Corvane window.</p>
      ) : (
        <>
          <p>This view can't start a download. Copy the code below, paste it into a text editor and save it as {file.name}.</p>
          <textarea class="copy-file" readOnly rows={10} value={text} data-testid="copy-file-text"
            onFocus={(e) => (e.target as HTMLTextAreaElement).select()} />
        </>
      )}
      <div class="dialog-actions">
        {text === null ? null : <button type="button" onClick={() => navigator.clipboard?.writeText(text).catch(() => {})}>Copy</button>}
        <button type="button" class="primary" onClick={onClose}>Done</button>
      </div>
    </Modal>
  );
}
