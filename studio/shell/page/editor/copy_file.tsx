// "Copy your file": a file this view could not hand to a download, shown as text to copy and save by
// hand, so nothing is lost.
import { Modal } from './modal';

export interface FileToCopy {
  name: string;
  text: string;
}

export function CopyYourFile({ file, onClose }: { file: FileToCopy; onClose(): void }) {
  return (
    <Modal title="Copy your file" onClose={onClose}>
      <p>This view can't start a download. Copy the code below, paste it into a text editor and save it as {file.name}.</p>
      <textarea class="copy-file" readOnly rows={10} value={file.text} data-testid="copy-file-text"
        onFocus={(e) => (e.target as HTMLTextAreaElement).select()} />
      <div class="dialog-actions">
        <button type="button" onClick={() => navigator.clipboard?.writeText(file.text).catch(() => {})}>Copy</button>
        <button type="button" class="primary" onClick={onClose}>Done</button>
      </div>
    </Modal>
  );
}
