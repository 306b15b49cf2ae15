// Autosave: the plain record after a short pause, its known-good twin after a longer one (the one the
// editor reopens with after a page crash). Answers the status bar's sentence. A record still waiting
// for its pause is written at once when the editor closes or the page is hidden or left.
import { useEffect, useRef, useState } from 'preact/hooks';
import { failureMessage, type Bridge } from '../bridge';
import type { Units } from '../format';
import type { Toaster } from '../toasts';
import type { Params, SectionEngine } from './engine';

const AUTOSAVE_PAUSE = 300;
const KNOWN_GOOD_PAUSE = 2000;

interface AutosaveRecord {
  params: Params;
  units: Units;
  v?: number;
}

export function useAutosave(bridge: Bridge, engine: SectionEngine, toaster: Toaster, params: Params | null, units: Units, enabled: boolean): string {
  const [saveStatus, setSaveStatus] = useState('');
  const storageWarned = useRef(false);
  const waiting = useRef<AutosaveRecord | null>(null);
  const writeWaiting = useRef((_closing: boolean) => {});
  writeWaiting.current = (closing) => {
    const record = waiting.current;
    if (!record) return;
    waiting.current = null;
    bridge.invoke<{ status: string }>('autosave_write', { key: engine.autosaveKey, record }, { outlivePage: closing }).then(
      (answer) => setSaveStatus(answer.status),
      (failure) => {
        setSaveStatus('Local autosave unavailable');
        if (!storageWarned.current) toaster.show(failureMessage(failure, 'Local autosave unavailable'), 'err');
        storageWarned.current = true;
      },
    );
  };
  useEffect(() => {
    const flush = () => writeWaiting.current(true);
    const onHidden = () => document.visibilityState === 'hidden' && flush();
    window.addEventListener('pagehide', flush);
    window.addEventListener('beforeunload', flush);
    document.addEventListener('visibilitychange', onHidden);
    return () => {
      window.removeEventListener('pagehide', flush);
      window.removeEventListener('beforeunload', flush);
      document.removeEventListener('visibilitychange', onHidden);
      flush();
    };
  }, []);
  useEffect(() => {
    if (!params) return undefined;
    if (!enabled) {
      waiting.current = null;
      setSaveStatus('Autosave is off');
      return undefined;
    }
    const record: AutosaveRecord = { params, units, v: engine.version };
    waiting.current = record;
    const plain = window.setTimeout(() => writeWaiting.current(false), AUTOSAVE_PAUSE);
    const good = window.setTimeout(() => {
      bridge.invoke('autosave_mark_good', { key: engine.autosaveKey, record }).catch((failure) => {
        setSaveStatus('Local autosave unavailable');
        toaster.show(failureMessage(failure, 'Local autosave unavailable'), 'err');
      });
    }, KNOWN_GOOD_PAUSE);
    return () => {
      window.clearTimeout(plain);
      window.clearTimeout(good);
    };
  }, [params, units, enabled]);
  return saveStatus;
}
