// The layout on screen. Every record is arranged again, after a pause once builds got slow; only the
// newest answer is shown, and the last one stays on screen meanwhile. A record that came with its
// layout (the answer to a change) is shown at once.
import type { RefObject } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import { failureMessage } from '../bridge';
import type { Arranged, Params, SectionEngine } from './engine';
import { buildDelay, Latest } from './schedule';

const isSuperseded = (failure: unknown) => (failure as { kind?: string } | null)?.kind === 'superseded';

const NOTHING_ARRANGED: Arranged = { sheets: [], parts: [], items: [], issues: [], summary: '', fit: '', fits: true, sheetCount: 1, thickness: 3 };

export interface Layout {
  arranged: Arranged | null;
  // How long the last build took, in milliseconds.
  buildMs: RefObject<number>;
  // The layout an answer brought along with its record: shown now, and that record is not arranged again.
  prepare(params: Params, arranged: Arranged): void;
}

export function useLayout(engine: SectionEngine, params: Params | null): Layout {
  const [arranged, setArranged] = useState<Arranged | null>(null);
  const builds = useRef(new Latest());
  const prepared = useRef<{ params: Params; arranged: Arranged } | null>(null);
  const buildMs = useRef(0);

  useEffect(() => {
    if (!params) return undefined;
    const id = builds.current.next();
    const ready = prepared.current;
    prepared.current = null;
    if (ready && ready.params === params) {
      setArranged(ready.arranged);
      return undefined;
    }
    const run = () => {
      const started = performance.now();
      engine.update(params).then(
        ({ arranged: answer, buildMs: engineMs }) => {
          buildMs.current = engineMs ?? performance.now() - started;
          if (builds.current.isNewest(id)) setArranged(answer);
        },
        // A request the engine dropped for a newer one has nothing to show.
        (failure) => builds.current.isNewest(id) && !isSuperseded(failure) &&
          setArranged((last) => ({ ...(last ?? NOTHING_ARRANGED),
            error: failureMessage(failure, `These settings can't make this ${engine.noun}. Undo the last change or change a setting back.`) })),
      );
    };
    const delay = buildDelay(buildMs.current, engine.pace);
    if (delay === 0) {
      run();
      return undefined;
    }
    const timer = window.setTimeout(run, delay);
    return () => window.clearTimeout(timer);
  }, [params, engine]);

  const prepare = (record: Params, answer: Arranged) => {
    prepared.current = { params: record, arranged: answer };
    setArranged(answer);
  };
  return { arranged, buildMs, prepare };
}
