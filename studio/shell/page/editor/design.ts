// The record being designed: how the editor starts (the engine's defaults and panels, then the
// autosaved record), the history of undoable steps, and the queue that takes each change to the engine
// and brings back the new record with its layout.
import { useCallback, useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { failureMessage, type Bridge } from '../bridge';
import type { Toaster } from '../toasts';
import type { FieldChange } from './dock';
import type { Choices, PanelSpec, Params, SectionEngine, SectionPreset, StandardSize } from './engine';
import { History } from './history';
import { useLayout, type Layout } from './layout';
import type { EditorPrefs } from './prefs';
import { buildDelay, ChangeQueue, type QueuedChange } from './schedule';
import type { EditorSettings } from './settings';

// What the engine offers beside the record.
export interface Catalogue {
  defaults: Params;
  panels: PanelSpec[];
  choices: Choices | null;
  sizes: StandardSize[];
  gallery: SectionPreset[];
}

export interface Design {
  params: Params | null;
  catalogue: Catalogue;
  layout: Layout;
  canUndo: boolean;
  canRedo: boolean;
  // Puts a record on screen; `commit` makes it an undoable step now, `mark` starts the redraw timing.
  apply(next: Params, commit: boolean, mark?: boolean): void;
  // An undoable step with a toast that says so.
  step(record: Params, toast: string): void;
  onField(change: FieldChange): void;
  // The layout of a change is on screen: the time since the change is measured.
  onDrawn(): void;
  undo(): void;
  redo(): void;
  // The record once changes still on their way to the engine have arrived.
  settled(): Promise<Params | null>;
  // A stored design (a preset, a favourite) made whole and opened as one step.
  startFrom(stored: Params, toast: string, failure: string): Promise<void>;
  // The project file handed over from another section that the editor started from, with its record.
  handedOver: { name: string; params: Params } | null;
}

type StudioPrefs = { editor?: Partial<EditorPrefs>; machineId?: string };

export function useDesign(bridge: Bridge, engine: SectionEngine, toaster: Toaster, settings: EditorSettings): Design {
  const history = useRef<History<Params> | null>(null);
  const [params, setParams] = useState<Params | null>(null);
  const [catalogue, setCatalogue] = useState<Catalogue>({ defaults: {}, panels: [], choices: null, sizes: [], gallery: [] });
  const changed = useRef(false);
  const [handedOver, setHandedOver] = useState<Design['handedOver']>(null);
  const layout = useLayout(engine, params);

  useEffect(() => {
    let alive = true;
    const offer = (more: Partial<Catalogue>) => alive && setCatalogue((c) => ({ ...c, ...more }));
    (async () => {
      try {
        const [base, panels, stored, initialUnits, studioPrefs] = await Promise.all([
          engine.defaults(), engine.panels(),
          bridge.invoke<{ params: Params; units: string } | null>('autosave_restore', { key: engine.autosaveKey }).catch(() => null),
          bridge.invoke<string>('units_initial').catch(() => 'mm'),
          bridge.invoke<StudioPrefs>('prefs_load').catch((): StudioPrefs => ({ editor: {}, machineId: undefined })),
        ]);
        if (!alive) return;
        engine.sizes().then((sizes) => offer({ sizes }), () => {});
        engine.choices().then((choices) => offer({ choices }), () => {});
        engine.presets().then((gallery) => offer({ gallery }), () => {});
        // A project file handed over from another section opens instead of the autosaved record.
        const opened = engine.takeOpened ? await engine.takeOpened().catch(() => null) : null;
        const start = opened?.params ?? (stored ? await (engine.restore ? engine.restore(stored.params) : engine.merge(stored.params)).catch(() => base) : base);
        if (opened) {
          toaster.show(`Opened ${opened.name}`, 'ok');
          setHandedOver({ name: opened.name, params: opened.params });
        }
        history.current = new History(start);
        setCatalogue((c) => ({ ...c, defaults: base, panels }));
        settings.restore(studioPrefs.editor ?? {}, stored?.units === 'in' || (!stored && initialUnits === 'in') ? 'in' : 'mm', studioPrefs.machineId);
        setParams(start);
      } catch (failure) {
        toaster.show(failureMessage(failure, 'The editor could not start.'), 'err');
      }
    })();
    return () => {
      alive = false;
    };
  }, [engine]);

  const apply = useCallback((next: Params, commit: boolean, mark = true) => {
    const h = history.current;
    if (!h) return;
    if (mark) performance.mark('field-change');
    changed.current = true;
    h.replace(next, commit);
    setParams(h.params);
  }, []);
  const step = useCallback((record: Params, toast: string) => {
    apply(record, true);
    toaster.show(`${toast} Ctrl+Z undoes it.`);
  }, [apply, toaster]);

  // The engine applies what a change implies and arranges the new record in the same request; the
  // queue runs changes one after another, each on the record the one before it made.
  const changes = useMemo(() => new ChangeQueue(async (queued: QueuedChange) => {
    const h = history.current;
    if (!h) return;
    try {
      const started = performance.now();
      const answer = await engine.update(h.params, queued.change, queued.material);
      layout.buildMs.current = answer.buildMs ?? performance.now() - started;
      if (!answer.params) return;
      // Both in one render: the record and its layout reach the screen together.
      layout.prepare(answer.params, answer.arranged);
      apply(answer.params, queued.commit, false);
      if (queued.toast ?? answer.toast) toaster.show((queued.toast ?? answer.toast)!);
    } catch (failure) {
      toaster.show(failureMessage(failure, 'That value could not be used.'), 'err');
    }
  }, () => (engine.pace ? buildDelay(layout.buildMs.current, engine.pace) : 0)), [apply, engine]);
  const onField = useCallback((change: FieldChange) => {
    performance.mark('field-change');
    changes.push(change);
  }, [changes]);
  const onDrawn = useCallback(() => {
    if (!changed.current) return;
    changed.current = false;
    performance.mark('layout-drawn');
    performance.measure('field-to-layout', 'field-change', 'layout-drawn');
  }, []);

  const undo = () => {
    if (history.current?.undo()) setParams(history.current.params);
  };
  const redo = () => {
    if (history.current?.redo()) setParams(history.current.params);
  };
  const settled = async (): Promise<Params | null> => {
    await changes.idle();
    return history.current?.params ?? null;
  };
  // With "keep setup" on, a new design keeps the material and sheet of the open one.
  const startFrom = async (stored: Params, toast: string, failure: string) => {
    try {
      const record = await engine.merge(stored);
      const open = history.current?.params;
      step(!settings.prefs.keepSetup || !open ? record : await bridge.invoke<Params>('design_keep_setup', { previous: open, next: record }), toast);
    } catch {
      toaster.show(failure, 'err');
    }
  };

  return {
    params, catalogue, layout, canUndo: history.current?.canUndo ?? false, canRedo: history.current?.canRedo ?? false,
    apply, step, onField, onDrawn, undo, redo, settled, startFrom, handedOver,
  };
}
