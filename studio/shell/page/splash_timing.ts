// The splash page's timing: how long the card stays at least, and what it shows while it waits.

export const MINIMUM_MS = 1900;
export const REDUCED_MOTION_MINIMUM_MS = 600;
export const CHECK_INTERVAL_MS = 60;
export const EXIT_MS = 420;
export const DEFAULT_STATUS = 'Preparing your workspace…';
// While the studio is not ready the bar creeps towards this share, never reaching the end.
export const HOLDING_LIMIT = 94;

export type SplashPhase = 'waiting' | 'holding' | 'exiting';

export function minimumTime(reducedMotion: boolean): number {
  return reducedMotion ? REDUCED_MOTION_MINIMUM_MS : MINIMUM_MS;
}

// Before the minimum time nothing changes; after it the card either holds or leaves.
export function splashPhase(elapsedMs: number, minimumMs: number, ready: boolean): SplashPhase {
  if (elapsedMs < minimumMs) return 'waiting';
  return ready ? 'exiting' : 'holding';
}

export function statusLine(status: string): string {
  return status.trim() === '' ? DEFAULT_STATUS : status;
}

// One step of the holding bar: a share of the way left to the limit.
export function creep(progress: number): number {
  return Math.min(HOLDING_LIMIT, progress + (HOLDING_LIMIT - progress) * 0.04);
}
