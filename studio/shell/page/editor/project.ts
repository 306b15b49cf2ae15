// The project file the design was saved to or opened from: its name in the window title (with a dot
// while the record differs from the saved one), saving and opening.
import { useEffect, useState } from 'preact/hooks';
import { failureMessage } from '../bridge';
import { fileName } from '../format';
import { platform } from '../platform';
import type { Toaster } from '../toasts';
import type { Design } from './design';
import type { SectionEngine } from './engine';

// A project of another section, which that section's editor takes over when it opens: goes there and
// says so. False for any other failure.
export function handOver(failure: unknown, toaster: Toaster): boolean {
  const handoff = failure as { kind?: string; section?: string; message?: string } | null;
  if (handoff?.kind !== 'handoff' || !handoff.section) return false;
  platform().router.navigate(`/editor/${handoff.section}`);
  toaster.show(handoff.message ?? '');
  return true;
}

export interface ProjectFile {
  name: string | null;
  // The record differs from the one in the file.
  dirty: boolean;
  // The status bar's line while a file is open; empty otherwise.
  status: string;
  save(asNew: boolean): Promise<void>;
  open(): Promise<void>;
  openBytes(name: string, path: string, bytes: Uint8Array): Promise<void>;
}

export function useProjectFile(engine: SectionEngine, toaster: Toaster, design: Design, baseName: () => string, onTitle: (title: string) => void): ProjectFile {
  const [file, setFile] = useState<{ name: string; savedText: string } | null>(null);
  const currentText = design.params ? JSON.stringify(design.params) : '';
  const dirty = file ? file.savedText !== currentText : false;
  useEffect(() => {
    const name = file?.name ?? 'Untitled';
    onTitle(`${dirty ? '• ' : ''}${name} — Corvane`);
  }, [file?.name, dirty]);

  // Saving waits for changes still on their way to the engine, so the file has them.
  const save = async (_asNew: boolean) => {
    const params = await design.settled();
    if (!params) return;
    try {
      const project = await engine.projectFile(params, baseName());
      const result = await platform().saveFile({ name: file?.name ?? project.name, data: project.text, mime: 'application/json', intent: 'save' });
      if (!result.saved) {
        toaster.show(result.message);
        return;
      }
      setFile({ name: fileName(result.path), savedText: JSON.stringify(params) });
      toaster.show(result.message, 'ok', result.path);
    } catch (failure) {
      toaster.show(failureMessage(failure, 'The project could not be saved.'), 'err');
    }
  };
  const openBytes = async (name: string, _path: string, bytes: Uint8Array) => {
    const record = await engine.readProject(name, bytes);
    design.apply(record, true);
    setFile({ name, savedText: JSON.stringify(record) });
    toaster.show(`Opened ${name}`, 'ok');
  };
  const open = async () => {
    try {
      const opened = await platform().openProject();
      if (opened) await openBytes(opened.name, opened.path, opened.bytes);
    } catch (failure) {
      if (!handOver(failure, toaster)) toaster.show(failureMessage(failure, 'That file could not be opened.'), 'err');
    }
  };
  const status = file ? (dirty ? `${file.name} • unsaved changes` : `Saved to ${file.name}`) : '';
  return { name: file?.name ?? null, dirty, status, save, open, openBytes };
}
