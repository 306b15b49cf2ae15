// When the next build starts: at once while builds are quick, after a pause of quiet once one build
// took long, so typing does not queue slow builds.
export const SLOW_BUILD_MS = 40;
export const BUILD_PAUSE_MS = 120;

export const buildDelay = (lastBuildMs: number): number => (lastBuildMs > SLOW_BUILD_MS ? BUILD_PAUSE_MS : 0);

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
