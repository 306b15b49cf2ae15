// Boot: the version and the service, then the workspace (local mode has no sign-in), the shell's own
// preferences and the section's engine. A command the service refuses for this version leads to the
// update-required screen from any state.
import { useEffect, useState } from 'preact/hooks';
import { isUpdateRequired, toCommandError, UPDATE_REQUIRED_EVENT, type Bridge, type CommandError } from './bridge';
import type { SectionEngine } from './editor/engine';
import { DEFAULT_SHELL_PREFS, PREFS_KEY, readRecord, readShellPrefs, type RecordStore, type ShellPrefs } from './storage';

export interface AppInfo {
  version: string;
  server: string;
  signedIn: boolean;
}

export type ShellState = 'boot' | 'signedOut' | 'ready' | 'updateRequired';

export interface Boot {
  info: AppInfo | null;
  state: ShellState;
  // The version the service asked for, when it said.
  minimumVersion: string | null;
  engine: SectionEngine | null;
}

// Progress reports and readiness are silent: the splash is a courtesy, never a reason to fail.
export function report(bridge: Bridge, text: string) {
  bridge.invoke('splash_progress', { text }).catch(() => {});
}

export function useBoot(bridge: Bridge, store: RecordStore, makeEngine: (bridge: Bridge) => Promise<SectionEngine>,
  toastError: (failure: unknown, fallback: string) => void, onPrefs: (prefs: ShellPrefs) => void): Boot {
  const [info, setInfo] = useState<AppInfo | null>(null);
  const [state, setState] = useState<ShellState>('boot');
  const [engine, setEngine] = useState<SectionEngine | null>(null);
  const [minimumVersion, setMinimumVersion] = useState<string | null>(null);
  useEffect(() => bridge.listen(UPDATE_REQUIRED_EVENT, (payload) => {
    const version = (payload as CommandError)?.minimumVersion;
    setMinimumVersion(typeof version === 'string' && version !== '' ? version : null);
    setState('updateRequired');
  }), [bridge]);

  useEffect(() => {
    report(bridge, 'Checking your sign-in');
    bridge.invoke<AppInfo>('app_info').then(
      (answer) => {
        setInfo(answer);
        document.body.dataset.version = answer.version;
        setState(answer.server === '' || answer.signedIn ? 'ready' : 'signedOut');
      },
      (failure) => {
        // A refusal for this version has already shown its own screen.
        if (isUpdateRequired(toCommandError(failure))) return;
        toastError(failure, 'Corvane could not start.');
        setState('signedOut');
      },
    );
    readRecord(store, PREFS_KEY, DEFAULT_SHELL_PREFS).then((stored) => onPrefs(readShellPrefs(stored)));
    makeEngine(bridge).then(setEngine, (failure) => toastError(failure, 'The editor could not load. Reload the page to try again.'));
  }, [bridge]);
  return { info, state, minimumVersion, engine };
}
