// The studio's page: boots through the bridge and shows the workspace.
import { render } from 'preact';
import { useEffect, useState } from 'preact/hooks';
import { Bridge, type CommandError, pickTransport } from './bridge';

interface AppInfo {
  version: string;
  server: string;
  signedIn: boolean;
}

function Studio({ bridge }: { bridge: Bridge }) {
  const [info, setInfo] = useState<AppInfo | null>(null);
  const [error, setError] = useState<CommandError | null>(null);

  useEffect(() => {
    bridge
      .invoke<AppInfo>('app_info')
      .then((answer) => {
        setInfo(answer);
        document.body.dataset.version = answer.version;
      })
      .catch((failure: CommandError) => setError(failure));
  }, [bridge]);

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
          </section>
        ) : (
          <p class="loading">Opening your workspace…</p>
        )}
      </main>
    </div>
  );
}

const bridge = new Bridge(pickTransport());
render(<Studio bridge={bridge} />, document.getElementById('app')!);
