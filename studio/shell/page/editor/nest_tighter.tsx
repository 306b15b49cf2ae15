// "Nest tighter": the engine packs the layout's parts on their exact outlines (a search of up to 2 s
// per group of parts) while a chip shows how far it got; Cancel keeps the best layout found so far.
// When the work ends, the layout is asked for again and shows the tighter packing.
import { useEffect, useRef, useState } from 'preact/hooks';
import type { Bridge } from '../bridge';
import { failureMessage } from '../bridge';
import type { Toaster } from '../toasts';
import type { Design } from './design';
import type { Params, SectionEngine } from './engine';

export interface TighterState {
  run: number;
  working: boolean;
  progress: number;
  stopped: boolean;
  error?: string;
}

const POLL_MS = 100;

export function NestTighter({ bridge, engine, params, design, toaster }: {
  bridge: Bridge; engine: SectionEngine; params: Params; design: Design; toaster: Toaster;
}) {
  const [state, setState] = useState<TighterState | null>(null);
  const run = useRef(0);
  const ended = useRef(0);  // the run whose end was taken: polls still on their way are ignored

  const finish = async (ended: TighterState) => {
    if (ended.error) {
      toaster.show(ended.error, 'err');
      return;
    }
    const record = await design.settled();
    if (!record) return;
    const answer = await engine.update(record);
    design.layout.prepare(record, answer.arranged);
    toaster.show(ended.stopped ? 'Nesting stopped: the best layout found so far is kept.' : 'Nested tighter.');
  };

  // A run still working when the panel is drawn again is followed from where it is.
  useEffect(() => {
    bridge.invoke<TighterState>('nest_tighter_state', {}).then((now) => {
      if (now.working && run.current === 0) {
        run.current = now.run;
        setState(now);
      }
    }, () => undefined);
  }, []);

  useEffect(() => {
    if (!state?.working) return undefined;
    const timer = window.setInterval(() => {
      bridge.invoke<TighterState>('nest_tighter_state', {}).then((next) => {
        if (next.run !== run.current || ended.current === next.run) return;
        setState(next);
        if (!next.working) {
          ended.current = next.run;
          window.clearInterval(timer);
          finish(next).catch((failure) => toaster.show(failureMessage(failure, 'The tighter layout could not be shown.'), 'err'));
        }
      }, () => undefined);
    }, POLL_MS);
    return () => window.clearInterval(timer);
  }, [state?.working, state?.run]);

  const start = async () => {
    const sheet = (params.sheet ?? {}) as Params;
    if (sheet.nest !== 'outline') design.onField({ change: { sheet: { nest: 'outline' } }, commit: true });
    try {
      const record = (await design.settled()) ?? params;
      const started = await bridge.invoke<TighterState>('generator_nest_tighter', { id: engine.product, params: record });
      run.current = started.run;
      setState(started);
    } catch (failure) {
      toaster.show(failureMessage(failure, 'These parts could not be nested.'), 'err');
    }
  };

  const working = state?.working === true;
  return (
    <div class="nest-tighter" data-testid="nest-tighter">
      <div class="panel-actions">
        <button type="button" disabled={working} onClick={start}
          title="Pack the parts closer on their exact outlines, searching for up to 2 seconds">Nest tighter</button>
      </div>
      {working ? (
        <div class="nest-chip" role="status" data-testid="nest-chip">
          <span>Nesting parts by shape…</span>
          <progress aria-label="Nesting progress" max={1} value={state?.progress ?? 0} />
          <button type="button" title="Stop nesting and keep the best layout found so far"
            onClick={() => bridge.invoke('nest_tighter_stop', { run: run.current }).catch(() => undefined)}>Cancel</button>
        </div>
      ) : null}
    </div>
  );
}
