// The studio's page: boots through the bridge, reports its progress to the splash window, and opens
// project files handed over from outside.
import { render } from 'preact';
import { useCallback, useEffect, useState } from 'preact/hooks';
import { Bridge, type CommandError, pickTransport } from './bridge';

interface AppInfo {
  version: string;
  server: string;
  signedIn: boolean;
}

interface OpenedFile {
  path: string;
  name: string;
  data: string;
}

type ShellState = 'boot' | 'signedOut' | 'ready';

// Progress reports and readiness are silent: the splash is a courtesy, never a reason to fail.
function report(bridge: Bridge, text: string) {
  bridge.invoke('splash_progress', { text }).catch(() => {});
}

// Two animation frames after a change the new screen is drawn. A hidden window (the main window
// while the splash shows) may get no frames at all, so a short timer stands in for them there.
function afterTwoFrames(work: () => void) {
  let done = false;
  const once = () => {
    if (done) return;
    done = true;
    work();
  };
  requestAnimationFrame(() => requestAnimationFrame(once));
  window.setTimeout(once, 100);
}

function Studio({ bridge }: { bridge: Bridge }) {
  const [info, setInfo] = useState<AppInfo | null>(null);
  const [state, setState] = useState<ShellState>('boot');
  const [error, setError] = useState<CommandError | null>(null);
  const [opened, setOpened] = useState<OpenedFile | null>(null);

  useEffect(() => {
    report(bridge, 'Checking your sign-in');
    bridge
      .invoke<AppInfo>('app_info')
      .then((answer) => {
        setInfo(answer);
        document.body.dataset.version = answer.version;
        // An empty server is local mode: the workspace opens without an account.
        setState(answer.server === '' || answer.signedIn ? 'ready' : 'signedOut');
      })
      .catch((failure: CommandError) => {
        setError(failure);
        setState('signedOut');
      });
  }, [bridge]);

  useEffect(() => {
    if (state === 'boot') return;
    report(bridge, state === 'ready' ? 'Opening your workspace' : 'Ready');
    afterTwoFrames(() => bridge.invoke('app_ready').catch(() => {}));
  }, [bridge, state]);

  const openProject = useCallback(
    async (path: string | null) => {
      try {
        const file = await bridge.invoke<OpenedFile | null>('open_file', { path });
        if (!file) return;
        setOpened(file);
        setError(null);
        document.body.dataset.openedPath = file.path;
      } catch (failure) {
        const problem = failure as CommandError;
        setError({ kind: problem.kind, message: problem.message || 'That file could not be opened.' });
      }
    },
    [bridge],
  );

  // Files handed over from outside are taken once the workspace is ready.
  useEffect(() => {
    if (state !== 'ready') return undefined;
    const takeRequest = () =>
      bridge
        .invoke<string | null>('take_open_request')
        .then((path) => (path ? openProject(path) : undefined))
        .catch(() => {});
    takeRequest();
    return bridge.listen('open-file-request', takeRequest);
  }, [bridge, state, openProject]);

  return (
    <div class="studio">
      <header class="studio-bar">
        <span class="brand">Corvane</span>
        <span class="mode">{info ? (info.server ? `Connected to ${info.server}` : 'Local mode: no online account') : ''}</span>
      </header>
      <main class="workspace">
        {error ? <p class="error" role="alert">{error.message}</p> : null}
        {info ? (
          <section class="welcome">
            <h1>Corvane</h1>
            <p class="version" data-testid="version">Version {info.version}</p>
            {opened ? <p class="opened" data-testid="opened">Opened {opened.name}</p> : null}
          </section>
        ) : (
          <p class="loading">Opening your workspace…</p>
        )}
      </main>
    </div>
  );
}

// A dropped file never replaces the page; the host opens dropped project files itself.
for (const type of ['dragover', 'drop']) {
  window.addEventListener(type, (event) => {
    const target = event.target as HTMLElement | null;
    if (target && (target.tagName === 'INPUT' || target.tagName === 'TEXTAREA')) return;
    event.preventDefault();
  });
}

const bridge = new Bridge(pickTransport());
render(<Studio bridge={bridge} />, document.getElementById('app')!);
