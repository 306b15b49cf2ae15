// The editor's settings as the host keeps them: the editor preferences, the measuring unit (shared
// with the other screens through a window event) and the preferred machine.
import { useEffect, useState } from 'preact/hooks';
import { failureMessage, type Bridge } from '../bridge';
import type { Units } from '../format';
import type { Toaster } from '../toasts';
import { DEFAULT_EDITOR_PREFS, EDITOR_PREFS_EVENT, type EditorPrefs } from './prefs';

// The window event that carries a unit chosen on another screen.
const UNITS_EVENT = 'corvane:units';

export interface EditorSettings {
  prefs: EditorPrefs;
  units: Units;
  preferredMachine: string | undefined;
  savePrefs(change: Partial<EditorPrefs>): void;
  changeUnits(next: Units): void;
  // A unit chosen in the settings dialog: kept, and told to every screen that listens.
  chooseUnits(next: Units): void;
  // What the host kept, read when the editor starts.
  restore(prefs: Partial<EditorPrefs>, units: Units, machineId: string | undefined): void;
}

export function useEditorSettings(bridge: Bridge, toaster: Toaster): EditorSettings {
  const [prefs, setPrefs] = useState<EditorPrefs>(DEFAULT_EDITOR_PREFS);
  const [units, setUnits] = useState<Units>('mm');
  const [preferredMachine, setPreferredMachine] = useState<string | undefined>(undefined);

  useEffect(() => {
    const heard = (e: Event) => {
      const next = (e as CustomEvent).detail;
      if (next === 'mm' || next === 'in') setUnits(next);
    };
    window.addEventListener(UNITS_EVENT, heard);
    return () => window.removeEventListener(UNITS_EVENT, heard);
  }, []);

  const savePrefs = (change: Partial<EditorPrefs>) => {
    setPrefs((p) => ({ ...p, ...change }));
    bridge.invoke('editor_prefs_save', { editor: change }).then(
      () => window.dispatchEvent(new CustomEvent(EDITOR_PREFS_EVENT)),
      (failure) => toaster.show(failureMessage(failure, 'Your settings could not be kept.'), 'err'),
    );
  };
  const changeUnits = (next: Units) => {
    setUnits(next);
    bridge.invoke('units_write', { units: next }).catch((failure) => toaster.show(failureMessage(failure, 'The unit could not be kept.'), 'err'));
  };
  const chooseUnits = (next: Units) => {
    changeUnits(next);
    window.dispatchEvent(new CustomEvent(UNITS_EVENT, { detail: next }));
  };
  const restore = (kept: Partial<EditorPrefs>, keptUnits: Units, machineId: string | undefined) => {
    setUnits(keptUnits);
    setPrefs((p) => ({ ...p, ...kept }));
    setPreferredMachine(machineId);
  };
  return { prefs, units, preferredMachine, savePrefs, changeUnits, chooseUnits, restore };
}
