// When the next build starts, and in which order changes reach the engine.
import type { Params } from './engine';
import { mergeChanges } from './record';

// At once while builds are quick, after a pause of quiet once one build took long, so typing does
// not queue slow builds. An engine may set its own pace; the hinge box's is the default.
export interface BuildPace {
  // A build that took longer than this makes the next requests wait for a pause.
  slowMs: number;
  pauseMs: number;
}

export const SLOW_BUILD_MS = 40;
export const BUILD_PAUSE_MS = 120;
const HINGE_PACE: BuildPace = { slowMs: SLOW_BUILD_MS, pauseMs: BUILD_PAUSE_MS };

export const buildDelay = (lastBuildMs: number, pace: BuildPace = HINGE_PACE): number =>
  (lastBuildMs > pace.slowMs ? pace.pauseMs : 0);

// Answers are numbered; only the newest request's answer may reach the screen.
export class Latest {
  private last = 0;
  next(): number {
    this.last += 1;
    return this.last;
  }
  isNewest(id: number): boolean {
    return id === this.last;
  }
}

export interface QueuedChange {
  change: Params;
  commit: boolean;
  toast?: string;
  // A picked material's record: such a change stays on its own.
  material?: unknown;
}

// Changes that waited while the engine worked: neighbours with the same commit flag become one
// change (a drag's many steps one request), later values winning; the last toast is kept.
export function coalesce(waiting: readonly QueuedChange[]): QueuedChange[] {
  const out: QueuedChange[] = [];
  for (const next of waiting) {
    const last = out[out.length - 1];
    if (last && last.commit === next.commit && last.material === undefined && next.material === undefined) {
      out[out.length - 1] = { change: mergeChanges(last.change, next.change), commit: next.commit,
        ...(next.toast ?? last.toast ? { toast: next.toast ?? last.toast } : {}) };
    } else out.push(next);
  }
  return out;
}

// Runs changes one after another, each on the record the one before it made, so a quick second
// change never loses the first; changes that pile up meanwhile are coalesced. While `pause` asks for
// one, a change waits until no newer change came for that long, so a drag becomes one request.
export class ChangeQueue {
  private waiting: QueuedChange[] = [];
  private running: Promise<void> | null = null;
  private lastPush = 0;

  constructor(private readonly run: (change: QueuedChange) => Promise<void>, private readonly pause: () => number = () => 0) {}

  push(change: QueuedChange): void {
    this.waiting.push(change);
    this.lastPush = performance.now();
    this.running ??= this.drain();
  }

  // Settles once every change pushed so far has run.
  idle(): Promise<void> {
    return this.running ?? Promise.resolve();
  }

  private async drain(): Promise<void> {
    while (this.waiting.length > 0) {
      for (let quiet = this.quietLeft(); quiet > 0; quiet = this.quietLeft()) await new Promise((done) => setTimeout(done, quiet));
      const [next, ...rest] = coalesce(this.waiting);
      this.waiting = rest;
      // The runner reports its own failures; a refused change never stops the ones after it.
      await this.run(next).catch(() => undefined);
    }
    this.running = null;
  }

  private quietLeft(): number {
    const pause = this.pause();
    return pause > 0 ? this.lastPush + pause - performance.now() : 0;
  }
}
