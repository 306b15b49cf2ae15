// Autosave: the plain record after a short pause, its known-good twin after a longer one (the one the
// editor reopens with after a page crash). Answers the status bar's sentence.
import { useEffect, useRef, useState } from 'preact/hooks';
import { failureMessage, type Bridge } from '../bridge';
import type { Units } from '../format';
import type { Toaster } from '../toasts';
import type { Params, SectionEngine } from './engine';

const AUTOSAVE_PAUSE = 300;
const KNOWN_GOOD_PAUSE = 2000;

export function useAutosave(bridge: Bridge, engine: SectionEngine, toaster: Toaster, params: Params | null, units: Units, enabled: boolean): string {
  const [saveStatus, setSaveStatus] = useState('');
  const storageWarned = useRef(false);
  useEffect(() => {
    if (!params) return undefined;
    if (!enabled) {
      setSaveStatus('Autosave is off');
      return undefined;
    }
    const record = { params, units, v: engine.version };
    const plain = window.setTimeout(() => {
      bridge.invoke<{ status: string }>('autosave_write', { key: engine.autosaveKey, record }).then(
        (answer) => setSaveStatus(answer.status),
        (failure) => {
          setSaveStatus('Local autosave unavailable');
          if (!storageWarned.current) toaster.show(failureMessage(failure, 'Local autosave unavailable'), 'err');
          storageWarned.current = true;
        },
      );
    }, AUTOSAVE_PAUSE);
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
