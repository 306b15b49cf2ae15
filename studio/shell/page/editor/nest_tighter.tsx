// "Nest tighter": the engine packs the layout's parts on their exact outlines (a search of up to 2 s
// per group of parts) while a chip shows how far it got; Cancel keeps the best layout found so far.
// When the work ends, the layout is asked for again and shows the tighter packing.
import { useEffect, useState } from 'preact/hooks';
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

// The engine runs one "Nest tighter" at a time for the whole program, so its state, the poll that
// follows it and what happens when it ends live here, not in a panel: a Sheet panel closed meanwhile
// misses nothing, and any panel drawn later shows the run as it is.
const shared = {
  state: null as TighterState | null,
  ended: 0,  // the run whose end was taken: polls still on their way are ignored
  timer: 0,
  onEnd: null as ((state: TighterState) => void) | null,
  panels: new Set<(state: TighterState | null) => void>(),
};

function publish(next: TighterState) {
  shared.state = next;
  for (const panel of shared.panels) panel(next);
}

function follow(bridge: Bridge) {
  if (shared.timer || !shared.state?.working) return;
  shared.timer = window.setInterval(() => {
    bridge.invoke<TighterState>('nest_tighter_state', {}).then((next) => {
      if (next.run !== shared.state?.run || shared.ended === next.run) return;
      publish(next);
      if (next.working) return;
      shared.ended = next.run;
      window.clearInterval(shared.timer);
      shared.timer = 0;
      shared.onEnd?.(next);
    }, () => undefined);
  }, POLL_MS);
}

export function NestTighter({ bridge, engine, params, design, toaster }: {
  bridge: Bridge; engine: SectionEngine; params: Params; design: Design; toaster: Toaster;
}) {
  const [state, setState] = useState<TighterState | null>(shared.state);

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
  const onEnd = (ended: TighterState) =>
    finish(ended).catch((failure) => toaster.show(failureMessage(failure, 'The tighter layout could not be shown.'), 'err'));

  // A run the engine is still working on (started by any editor) is followed from where it is.
  useEffect(() => {
    shared.panels.add(setState);
    setState(shared.state);
    bridge.invoke<TighterState>('nest_tighter_state', {}).then((now) => {
      if (!now.working || now.run === shared.state?.run) return;
      shared.onEnd ??= onEnd;
      publish(now);
      follow(bridge);
    }, () => undefined);
    return () => { shared.panels.delete(setState); };
  }, []);

  const start = async () => {
    const sheet = (params.sheet ?? {}) as Params;
    if (sheet.nest !== 'outline') design.onField({ change: { sheet: { nest: 'outline' } }, commit: true });
    try {
      const record = (await design.settled()) ?? params;
      const started = await bridge.invoke<TighterState>('generator_nest_tighter', { id: engine.product, params: record });
      shared.onEnd = onEnd;
      publish(started);
      follow(bridge);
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
            onClick={() => bridge.invoke('nest_tighter_stop', { run: state?.run ?? 0 }).catch(() => undefined)}>Cancel</button>
        </div>
      ) : null}
    </div>
  );
}
