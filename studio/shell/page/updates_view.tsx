// The update dialog and the settings' update line, drawn from the host's update state.
import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import { failureMessage, type Bridge, type CommandError } from './bridge';
import { Modal } from './editor/modal';
import { platform } from './platform';
import { dismissed, downloadProgress, readUpdateState, settingsLine, updateSize, type UpdateState } from './updates';

// The automatic update check runs this long after the shell leaves its boot state.
const AUTO_CHECK_MS = 4000;

const localTime = (ms: number) => new Date(ms).toLocaleTimeString([], { hour: '2-digit', minute: '2-digit' });

export interface UpdateControl {
  state: UpdateState;
  // Why this build cannot check (it has no online service); empty when it can.
  unavailable: string;
  check(): void;
  install(): void;
  // Checks, then installs what it found.
  update(): void;
  dismiss(): void;
  openDownloadPage(): void;
}

// Runs an update command; its answer or failure arrives as the new state.
export function updateCommand(bridge: Bridge, command: 'update_check' | 'update_install', onState: (state: unknown) => void) {
  bridge.invoke<unknown>(command).then(onState, (failure) =>
    onState({ phase: 'error', message: (failure as CommandError)?.message ?? 'The update failed. Your current version is unchanged. Try again later.' }));
}

// The host's update state, its events, the automatic check (when the build has a service and the
// maker wants it) and whether the update dialog shows.
export function useUpdateControl(bridge: Bridge, booted: boolean, server: string | undefined, autoCheck: boolean,
  toastError: (failure: unknown, fallback: string) => void): { control: UpdateControl; dialogOpen: boolean } {
  const [update, setUpdate] = useState<UpdateState>({ phase: 'idle' });
  const [unavailable, setUnavailable] = useState('');
  const [dialogOpen, setDialogOpen] = useState(false);
  const autoCheckNow = useRef(autoCheck);
  autoCheckNow.current = autoCheck;
  const take = useCallback((value: unknown, openWhenFound: boolean) => {
    const next = readUpdateState(value);
    setUpdate(next);
    if (openWhenFound && next.phase === 'available') setDialogOpen(true);
  }, []);
  useEffect(() => bridge.listen('update-state', (payload) => take(payload, false)), [bridge]);
  useEffect(() => {
    if (!booted) return undefined;
    let alive = true;
    bridge.invoke<unknown>('update_state').then((value) => alive && take(value, false), (failure) => alive && setUnavailable(failureMessage(failure, 'Updates are not available.')));
    const timer = window.setTimeout(() => {
      if (alive && autoCheckNow.current && server) updateCommand(bridge, 'update_check', (value) => take(value, true));
    }, AUTO_CHECK_MS);
    return () => {
      alive = false;
      window.clearTimeout(timer);
    };
  }, [booted]);
  const control: UpdateControl = {
    state: update,
    unavailable,
    check() {
      setUpdate({ phase: 'checking' });
      updateCommand(bridge, 'update_check', (value) => take(value, true));
    },
    install() {
      setDialogOpen(true);
      updateCommand(bridge, 'update_install', (value) => take(value, false));
    },
    update() {
      setUpdate({ phase: 'checking' });
      updateCommand(bridge, 'update_check', (value) => {
        take(value, false);
        if (readUpdateState(value).phase === 'available') control.install();
      });
    },
    dismiss() {
      setUpdate(dismissed);
      setDialogOpen(false);
    },
    openDownloadPage() {
      platform().openExternal(`${server ?? ''}/download`).catch((f) => toastError(f, 'Corvane opens its own pages only.'));
    },
  };
  return { control, dialogOpen };
}

export function UpdateSettings({ control, autoCheck, onAutoCheck }: { control: UpdateControl; autoCheck: boolean; onAutoCheck(on: boolean): void }) {
  const { state, unavailable } = control;
  const busy = state.phase === 'checking' || state.phase === 'downloading' || state.phase === 'installing' || state.phase === 'restarting';
  return (
    <div class="setting-group" data-testid="updates">
      <h2>Updates</h2>
      <p class="setting-value" data-testid="update-line">{unavailable || settingsLine(state, localTime)}</p>
      <div class="row">
        <button type="button" disabled={Boolean(unavailable) || busy} onClick={control.check}>Check for updates</button>
        {state.phase === 'available' || (state.phase === 'idle' && state.info) ? (
          <button type="button" class="primary" onClick={control.install}>Update now</button>
        ) : null}
      </div>
      <label class="switch">
        <input type="checkbox" checked={autoCheck} disabled={Boolean(unavailable)} onChange={(e) => onAutoCheck((e.target as HTMLInputElement).checked)} />
        <span>Check for updates automatically</span>
      </label>
      <p class="hint">Keep Corvane up to date. Updates are signed and checked before they install.</p>
    </div>
  );
}

export function UpdateDialog({ control }: { control: UpdateControl }) {
  const { state } = control;
  const info = state.info;
  if (state.phase === 'available' && info)
    return (
      <Modal title="An update is available" onClose={control.dismiss}>
        <dl class="facts" data-testid="update-dialog">
          <dt>Installed</dt><dd>{info.current}</dd>
          <dt>New version</dt><dd>{info.version}</dd>
          {info.size ? [<dt key="d">Download</dt>, <dd key="v">{updateSize(info.size)}</dd>] : null}
          {info.date ? [<dt key="d">Released</dt>, <dd key="v">{info.date}</dd>] : null}
        </dl>
        {info.notes ? (
          <>
            <h3 class="notes-title">What's new</h3>
            <div class="release-notes">{info.notes}</div>
          </>
        ) : null}
        <p class="hint">Corvane closes while the update installs and opens again when it's done.</p>
        <div class="dialog-actions">
          <button type="button" onClick={control.dismiss}>Later</button>
          <button type="button" class="primary" onClick={control.install}>Update now</button>
        </div>
      </Modal>
    );
  if (state.phase === 'downloading' || state.phase === 'installing' || state.phase === 'restarting') {
    const progress = downloadProgress(state);
    const title = state.phase === 'downloading' ? `Downloading ${info?.version ?? ''}` : state.phase === 'installing' ? 'Installing the update' : 'Restarting Corvane';
    return (
      <Modal title={title}>
        <div data-testid="update-dialog">
          {state.phase === 'downloading' ? (
            <>
              <progress max={1} value={progress.fraction ?? undefined} />
              <p>{progress.text}</p>
            </>
          ) : <p>Checking the signature and installing. Don't turn off your computer.</p>}
        </div>
      </Modal>
    );
  }
  if (state.phase === 'error' && info)
    return (
      <Modal title="The update didn't finish" onClose={control.dismiss}>
        <p data-testid="update-dialog">{state.message}</p>
        <div class="dialog-actions">
          <button type="button" onClick={control.dismiss}>Close</button>
          <button type="button" onClick={control.openDownloadPage}>Download from website</button>
          <button type="button" class="primary" onClick={control.install}>Try again</button>
        </div>
      </Modal>
    );
  return null;
}

export function updateRequiredText(minimumVersion: string | null | undefined): string {
  return `Update Corvane to continue${minimumVersion ? `; version ${minimumVersion} or later is needed` : ''}.`;
}

// Over everything while the service refuses this version: the editor stays underneath, so nothing
// of the design is lost while Corvane updates.
export function UpdateRequired({ minimumVersion, control, onWebsite }: { minimumVersion: string | null; control: UpdateControl; onWebsite(): void }) {
  const busy = control.state.phase === 'checking' || control.state.phase === 'downloading' || control.state.phase === 'installing';
  return (
    <div class="update-required" role="alertdialog" aria-modal="true" aria-labelledby="update-required-title" data-testid="update-required">
      <div class="update-required-card">
        <img src="assets/icons/corvane.svg" alt="" width="40" height="40" />
        <h1 id="update-required-title">This version is no longer supported</h1>
        <p>{updateRequiredText(minimumVersion)}</p>
        {control.state.phase === 'error' ? <p class="hint err">{control.state.message}</p> : null}
        {control.state.phase === 'none' ? <p class="hint">No newer version is out yet. Try again later, or get Corvane from the website.</p> : null}
        <div class="row">
          <button type="button" class="primary" disabled={busy || Boolean(control.unavailable)} onClick={control.update}>
            {control.state.phase === 'checking' ? 'Checking…' : 'Update Corvane'}</button>
          <button type="button" class="link" onClick={onWebsite}>Go to the Corvane website</button>
        </div>
        {control.unavailable ? <p class="hint">{control.unavailable}</p> : null}
      </div>
    </div>
  );
}
