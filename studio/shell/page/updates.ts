// The update check as the page shows it: the host's update state ("update_state" and the
// "update-state" event), the settings line and the update dialog's texts.

export interface UpdateInfo {
  version: string;
  current: string;
  notes: string;
  date: string;
  size: number | null;
}

export type UpdatePhase = 'idle' | 'checking' | 'none' | 'available' | 'downloading' | 'installing' | 'restarting' | 'error';

export interface UpdateState {
  phase: UpdatePhase;
  info?: UpdateInfo;
  done?: number;
  total?: number | null;
  message?: string;
  checkedAt?: number;
}

const PHASES: UpdatePhase[] = ['idle', 'checking', 'none', 'available', 'downloading', 'installing', 'restarting', 'error'];

// A record from the host read defensively: an unknown phase reads as idle, odd fields are dropped.
export function readUpdateState(value: unknown): UpdateState {
  const v = (typeof value === 'object' && value !== null ? value : {}) as Record<string, unknown>;
  const phase = PHASES.find((p) => p === v.phase) ?? 'idle';
  const number = (x: unknown) => (typeof x === 'number' && Number.isFinite(x) && x >= 0 ? x : undefined);
  const i = (typeof v.info === 'object' && v.info !== null ? v.info : null) as Record<string, unknown> | null;
  const text = (x: unknown) => (typeof x === 'string' ? x : '');
  return {
    phase,
    ...(i ? { info: { version: text(i.version), current: text(i.current), notes: text(i.notes).slice(0, 5000), date: text(i.date), size: number(i.size) ?? null } } : {}),
    ...(number(v.done) !== undefined ? { done: number(v.done) } : {}),
    ...(v.total === null || number(v.total) !== undefined ? { total: number(v.total) ?? null } : {}),
    ...(typeof v.message === 'string' ? { message: v.message } : {}),
    ...(number(v.checkedAt) !== undefined ? { checkedAt: number(v.checkedAt) } : {}),
  };
}

// MB with one decimal above 1 MiB, else whole KB, at least 1.
export function updateSize(bytes: number): string {
  if (bytes > 1024 * 1024) return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
  return `${Math.max(1, Math.round(bytes / 1024))} KB`;
}

export function settingsLine(state: UpdateState, localTime: (ms: number) => string): string {
  switch (state.phase) {
    case 'checking': return 'Checking for updates…';
    case 'none': return `Corvane is up to date (checked ${localTime(state.checkedAt ?? Date.now())}).`;
    case 'available': {
      const size = state.info?.size ? ` (${updateSize(state.info.size)})` : '';
      return `Version ${state.info?.version ?? ''} is available${size}.`;
    }
    case 'downloading': return 'Downloading the update…';
    case 'installing': return 'Installing the update…';
    case 'restarting': return 'Restarting…';
    case 'error': return state.message ?? '';
    default: return 'Not checked yet in this session.';
  }
}

// While downloading: the percentage of the total, or the size done when the total is unknown.
export function downloadProgress(state: UpdateState): { text: string; fraction: number | null } {
  const done = state.done ?? 0;
  if (state.total) {
    const fraction = Math.min(1, done / state.total);
    return { text: `${Math.floor(fraction * 100)}% of ${updateSize(state.total)}`, fraction };
  }
  return { text: `${updateSize(done)} downloaded`, fraction: null };
}

// "Later" or closing the dialog: a found release, a failure or "up to date" goes back to idle; the
// release found stays known to the host, so "Update now" needs no new check.
export function dismissed(state: UpdateState): UpdateState {
  return state.phase === 'available' || state.phase === 'error' || state.phase === 'none' ? { phase: 'idle', ...(state.info ? { info: state.info } : {}) } : state;
}
