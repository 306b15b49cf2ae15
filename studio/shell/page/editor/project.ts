// The project file the design was saved to or opened from: its name in the window title (with a dot
// while the record differs from the saved one), saving, Save as, opening, importing and files dropped
// on the page.
import { useEffect, useRef, useState } from 'preact/hooks';
import { failureMessage } from '../bridge';
import { fileName } from '../format';
import { platform } from '../platform';
import type { Toaster } from '../toasts';
import { neverTaken, type FileToCopy } from './copy_file';
import type { Design } from './design';
import { DRAWING_READ_LIMIT, isDrawingName } from './drawing';
import type { Params, SectionEngine } from './engine';

export const STUDIO_ELSEWHERE = 'Studio projects open in the online Studio, which this build does not have.';
const NO_IMPORT = 'Import takes Corvane project files (.crvp), SVG or DXF drawings and PNG, JPEG or WebP pictures here.';
// The event that tells the editors a project file of another section waits for its own.
const HANDOFF_EVENT = 'corvane-handoff';

export const isProjectName = (name: string): boolean => /\.(crvp|corvane|json)$/i.test(name);
export const isStudioArchive = (bytes: Uint8Array): boolean => bytes[0] === 0x50 && bytes[1] === 0x4b;
const fontsPhrase = (fonts: number) => (fonts > 0 ? ` and added ${fonts} font${fonts === 1 ? '' : 's'} on this device` : '');

// A project of another section, which that section's editor takes over: goes there and says so. False
// for any other failure.
export function handOver(failure: unknown, toaster: Toaster): boolean {
  const handoff = failure as { kind?: string; section?: string; message?: string } | null;
  if (handoff?.kind !== 'handoff' || !handoff.section) return false;
  platform().router.navigate(handoff.section === 'hinge' ? '/' : `/editor/${handoff.section}`);
  window.dispatchEvent(new CustomEvent(HANDOFF_EVENT, { detail: { section: handoff.section } }));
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
  openBytes(name: string, path: string | null, bytes: Uint8Array): Promise<void>;
  // The settings of a project file, taken as one undoable step; the open file stays the same.
  importPick(): Promise<void>;
  importBytes(name: string, bytes: Uint8Array): Promise<void>;
  // A save the view could not hand over at all, to be copied by hand.
  toCopy: FileToCopy | null;
  copied(): void;
}

interface OpenFile { name: string; path: string | null; savedText: string }

// `takeDrawing` reads a drawing from outside that Import or a drop brought.
export function useProjectFile(engine: SectionEngine, toaster: Toaster, design: Design, baseName: () => string,
  onTitle: (title: string) => void, active: boolean, takeDrawing: (name: string, bytes: Uint8Array) => Promise<void>): ProjectFile {
  const [file, setFile] = useState<OpenFile | null>(null);
  const saving = useRef(false);
  const [toCopy, setToCopy] = useState<FileToCopy | null>(null);
  const currentText = design.params ? JSON.stringify(design.params) : '';
  const dirty = file ? file.savedText !== currentText : false;
  useEffect(() => {
    const name = file?.name ?? 'Untitled';
    onTitle(`${dirty ? '• ' : ''}${name} — Corvane`);
  }, [file?.name, dirty]);

  // Saving waits for changes still on their way to the engine, so the file has them. Save writes the
  // open file again; Save as (or a first save) asks where.
  const save = async (asNew: boolean) => {
    if (saving.current) return;
    saving.current = true;
    let project: { text: string; name: string } | null = null;
    try {
      const params = await design.settled();
      if (!params) return;
      project = await engine.projectFile(params, baseName());
      const again = asNew ? null : file?.path ?? null;
      const result = await platform().saveFile({ name: file?.name ?? project.name, data: project.text, mime: 'application/json', intent: 'save', path: again });
      if (!result.saved) {
        toaster.show(result.message);
        return;
      }
      setFile({ name: fileName(result.path), path: result.path, savedText: JSON.stringify(params) });
      toaster.show(result.message, 'ok', result.path);
    } catch (failure) {
      // The host never took the file: the text is shown to copy.
      if (project && neverTaken(failure)) {
        setToCopy({ name: file?.name ?? project.name, text: project.text });
        return;
      }
      toaster.show(`Could not save: ${failureMessage(failure, 'the file could not be written').replace(/\.$/, '')}. Try File › Save as…`, 'err');
    } finally {
      saving.current = false;
    }
  };

  // A project file's record for this section; false when the file went elsewhere or was refused.
  const read = async (name: string, bytes: Uint8Array): Promise<{ params: Params; fonts: number } | null> => {
    if (isStudioArchive(bytes)) {
      toaster.show(STUDIO_ELSEWHERE, 'err');
      return null;
    }
    try {
      return await engine.readProject(name, bytes);
    } catch (failure) {
      if (!handOver(failure, toaster)) toaster.show(failureMessage(failure, 'That file is not a Corvane project.'), 'err');
      return null;
    }
  };
  const openBytes = async (name: string, path: string | null, bytes: Uint8Array) => {
    const opened = await read(name, bytes);
    if (!opened) return;
    design.apply(opened.params, true);
    setFile({ name, path, savedText: JSON.stringify(opened.params) });
    toaster.show(`Opened ${name}${fontsPhrase(opened.fonts)}`, 'ok');
  };
  const open = async () => {
    try {
      const opened = await platform().openProject();
      if (opened) await openBytes(opened.name, opened.path, opened.bytes);
    } catch (failure) {
      toaster.show(failureMessage(failure, 'That file could not be opened.'), 'err');
    }
  };
  const importBytes = async (name: string, bytes: Uint8Array) => {
    if (isDrawingName(name)) return takeDrawing(name, bytes);
    if (!isProjectName(name) && !isStudioArchive(bytes)) {
      toaster.show(NO_IMPORT, 'err');
      return;
    }
    const opened = await read(name, bytes);
    if (opened) design.step(opened.params, `Imported the settings from ${name}${fontsPhrase(opened.fonts)}.`);
  };
  const importPick = async () => {
    try {
      const picked = await platform().openProject(true);
      if (picked) await importBytes(picked.name, picked.bytes);
    } catch (failure) {
      toaster.show(failureMessage(failure, 'That file could not be opened.'), 'err');
    }
  };

  // An editor that started from a handed-over file has that file open.
  useEffect(() => {
    if (design.handedOver) setFile({ name: design.handedOver.name, path: null, savedText: JSON.stringify(design.handedOver.params) });
  }, [design.handedOver]);
  useDroppedFiles(active, (name, bytes) => (isProjectName(name) ? openBytes(name, null, bytes) : importBytes(name, bytes)));
  useHandoff(engine, (name, params) => {
    design.apply(params, true);
    setFile({ name, path: null, savedText: JSON.stringify(params) });
    toaster.show(`Opened ${name}`, 'ok');
  });

  const status = file ? (dirty ? `${file.name} • unsaved changes` : `Saved to ${file.name}`) : '';
  return { name: file?.name ?? null, dirty, status, save, open, openBytes, importPick, importBytes, toCopy, copied: () => setToCopy(null) };
}

// The first file dropped anywhere on the page, unless another element took the drop. On the desktop
// the window opens dropped project files itself (with their place on disk), so the page leaves those.
function useDroppedFiles(active: boolean, take: (name: string, bytes: Uint8Array) => Promise<void>) {
  const latest = useRef(take);
  latest.current = take;
  useEffect(() => {
    if (!active) return undefined;
    const dropped = (event: DragEvent) => {
      const first = event.dataTransfer?.files?.[0];
      if (event.defaultPrevented || !first) return;
      event.preventDefault();
      if (isProjectName(first.name) && platform().opensDroppedProjects) return;
      const read = isDrawingName(first.name) ? first.slice(0, DRAWING_READ_LIMIT) : first;
      read.arrayBuffer().then((buffer) => latest.current(first.name, new Uint8Array(buffer)));
    };
    document.addEventListener('drop', dropped);
    return () => document.removeEventListener('drop', dropped);
  }, [active]);
}

// A project file another section's editor opened for this one, taken when that editor says so (an
// editor that starts afterwards takes it as it starts).
function useHandoff(engine: SectionEngine, opened: (name: string, params: Params) => void) {
  const latest = useRef(opened);
  latest.current = opened;
  useEffect(() => {
    if (!engine.takeOpened) return undefined;
    const take = () => {
      engine.takeOpened?.().then((taken) => taken && latest.current(taken.name, taken.params), () => {});
    };
    window.addEventListener(HANDOFF_EVENT, take);
    return () => window.removeEventListener(HANDOFF_EVENT, take);
  }, [engine]);
}
