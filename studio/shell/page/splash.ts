// The splash window's page: a card with the picture, a status line and a progress bar. It learns
// of progress and readiness from the host, stays its minimum time, then plays its exit and tells
// the host, which shows the main window.
import { Bridge, pickTransport } from './bridge';
import { CHECK_INTERVAL_MS, creep, EXIT_MS, minimumTime, splashPhase, statusLine } from './splash_timing';

const bridge = new Bridge(pickTransport());
const card = document.getElementById('card')!;
const status = document.getElementById('status')!;
const bar = document.getElementById('bar')!;
const reducedMotion = window.matchMedia('(prefers-reduced-motion: reduce)').matches;
const minimum = minimumTime(reducedMotion);
const started = performance.now();

let ready = false;
let currentStatus = '';
let progress = 0;

function show() {
  status.textContent = statusLine(currentStatus);
  bar.style.width = `${progress}%`;
}

bridge.listen('app-ready', () => {
  ready = true;
});
bridge.listen('splash-progress', (text) => {
  if (typeof text === 'string') currentStatus = text;
  show();
});
// Catches what was sent before the page listened.
bridge
  .invoke<{ ready: boolean; status: string }>('splash_state')
  .then((state) => {
    ready = ready || state.ready;
    if (state.status) currentStatus = state.status;
    show();
  })
  .catch(() => {});

show();
const timer = window.setInterval(() => {
  const phase = splashPhase(performance.now() - started, minimum, ready);
  if (phase === 'waiting') return;
  if (phase === 'holding') {
    progress = creep(progress);
    show();
    return;
  }
  window.clearInterval(timer);
  progress = 100;
  show();
  bridge.invoke('splash_done').catch(() => {});
  card.classList.add('leaving');
  window.setTimeout(() => card.remove(), EXIT_MS);
}, CHECK_INTERVAL_MS);
