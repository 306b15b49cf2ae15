// Exporting a cut file: the quick SVG export (button, Ctrl+E) cuts with the switches kept in the export
// settings; the very first export waits behind a notice about kerf and thickness.
import { useEffect, useRef, useState } from 'preact/hooks';
import { failureMessage, type Bridge } from '../bridge';
import { fileName } from '../format';
import { platform } from '../platform';
import { announceLocal, readRecord, writeRecord, type RecordStore } from '../storage';
import type { Toaster } from '../toasts';
import { fileToCopy, neverTaken, type FileToCopy } from './copy_file';
import type { ExportedFile, ExportRequest, Params, SectionEngine } from './engine';
import { vectorSwitches, type ExportSettings } from './export';

const FIRST_EXPORT_KEY = 'corvane-first-export-v1';
const NOTES_DELAY_MS = 1800;

export interface Exporting {
  // Exports the record once changes on their way have arrived; without a request, the quick SVG.
  exportFile(skipNotice?: boolean, chosen?: ExportRequest): Promise<void>;
  // Saves the record's parts list (CSV) beside the cut files.
  exportPartsList(): Promise<void>;
  // The first-export notice was read: it is not shown again, and the export it interrupted goes on.
  noticeRead(): void;
  // An export the view could not hand to the host at all, to be copied by hand.
  toCopy: FileToCopy | null;
  copied(): void;
}


export function useExporting(bridge: Bridge, engine: SectionEngine, toaster: Toaster, store: RecordStore,
  settled: () => Promise<Params | null>, showNotice: () => void): Exporting {
  const firstExportSeen = useRef(true);
  // The export the first-export notice interrupted.
  const pendingExport = useRef<ExportRequest>({ format: 'svg' });
  const [toCopy, setToCopy] = useState<FileToCopy | null>(null);
  // Hands a file to the host; when the view cannot reach it at all, the file is offered to copy.
  const save = async (file: ExportedFile) => {
    try {
      return await platform().saveFile({ name: file.name, data: file.data, mime: file.mime, intent: 'export' });
    } catch (failure) {
      if (!neverTaken(failure)) throw failure;
      setToCopy(fileToCopy(file.name, file.data, file.mime));
      return null;
    }
  };
  useEffect(() => {
    readRecord(store, FIRST_EXPORT_KEY, null).then((seen) => (firstExportSeen.current = seen !== null));
  }, [engine]);

  const quickSvg = async (): Promise<ExportRequest> => {
    try {
      return { format: 'svg', ...vectorSwitches(await bridge.invoke<ExportSettings>('export_settings_load', {}), 'svg') };
    } catch (failure) {
      toaster.show(failureMessage(failure, 'The export settings could not be read.'), 'err');
      return { format: 'svg' };
    }
  };
  const exportFile = async (skipNotice = false, chosen?: ExportRequest) => {
    const params = await settled();
    if (!params) return;
    const request = chosen ?? (await quickSvg());
    if (!skipNotice && !firstExportSeen.current) {
      pendingExport.current = request;
      showNotice();
      return;
    }
    try {
      const file = await engine.exportFile(params, request);
      if (file.data.length === 0) {
        toaster.show('There is nothing to export yet.');
        return;
      }
      const result = await save(file);
      if (!result) return;
      if (!result.saved) {
        toaster.show(result.message);
        return;
      }
      toaster.show(result.message, 'ok', result.path);
      // The bundle's notes (cut lines merged, sheets in one file, a lowered resolution) once the file is on its way.
      if (file.notes?.length) setTimeout(() => file.notes?.forEach((note) => toaster.show(note)), NOTES_DELAY_MS);
      bridge.invoke('export_history_add', { name: result.path ? fileName(result.path) : file.name, at: new Date().toISOString() })
        .catch((failure) => toaster.show(failureMessage(failure, 'The export history could not be kept.'), 'err'));
    } catch (failure) {
      toaster.show(failureMessage(failure, 'Export failed. Try again.'), 'err');
    }
  };
  const exportPartsList = async () => {
    const params = await settled();
    if (!params || !engine.partsList) return;
    try {
      const file = await engine.partsList(params);
      const result = await save(file);
      if (result) toaster.show(result.message, result.saved ? 'ok' : undefined, result.saved ? result.path : undefined);
    } catch (failure) {
      toaster.show(failureMessage(failure, 'The parts list could not be saved. Try again.'), 'err');
    }
  };
  const noticeRead = () => {
    firstExportSeen.current = true;
    writeRecord(store, FIRST_EXPORT_KEY, true, announceLocal).then((written) => {
      if (!written.ok) toaster.show(written.message, 'err');
    });
    exportFile(true, pendingExport.current);
  };
  return { exportFile, exportPartsList, noticeRead, toCopy, copied: () => setToCopy(null) };
}
