// The studio's page: installs the platform adapter, then renders the shell.
import { render } from 'preact';
import { Bridge, pickTransport } from './bridge';
import { hingeBoxEngine } from './hingebox/engine';
import { createPlatform, installPlatform } from './platform';
import { Shell } from './shell';
import { Toaster } from './toasts';

// A dropped file never replaces the page; the host opens dropped project files itself.
for (const type of ['dragover', 'drop']) {
  window.addEventListener(type, (event) => {
    const target = event.target as HTMLElement | null;
    if (target && (target.tagName === 'INPUT' || target.tagName === 'TEXTAREA')) return;
    event.preventDefault();
  });
}

const bridge = new Bridge(pickTransport());
installPlatform(createPlatform(bridge));
const toaster = new Toaster();
render(
  <Shell bridge={bridge} toaster={toaster} engine={async (b) => hingeBoxEngine(b)} />,
  document.getElementById('app')!,
);
