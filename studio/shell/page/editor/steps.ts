// Whole-record steps, each one undoable: resets, the engine's fixes, standard sizes, Randomise and the
// hinge buttons. While the engine works on one, the buttons that start another wait.
import { useState } from 'preact/hooks';
import { failureMessage } from '../bridge';
import type { Toaster } from '../toasts';
import type { Design } from './design';
import type { Issue, PanelSpec, Params, SectionEngine } from './engine';
import { resetPanel as resetRecordPanel } from './record';

export interface Steps {
  busy: boolean;
  resetAll(): void;
  resetPanel(panel: PanelSpec): void;
  applyFix(issue: Issue, index: number): void;
  // "Auto-fix all": the engine applies the safe fixes; the toast lists what it applied.
  autoFixAll(): void;
  applySize(id: string): void;
  randomise(): Promise<void>;
  // An engine operation on the hinge that answers the record and its own toast.
  hingeStep(work: () => Promise<{ params: Params; message: string }>, fallback: string): Promise<void>;
}

export function useSteps(engine: SectionEngine, toaster: Toaster, design: Design, locked: readonly string[]): Steps {
  const [busy, setBusy] = useState(false);
  const { params, step } = design;
  const { defaults } = design.catalogue;

  // Runs one engine operation with the buttons waiting; a failure shows its sentence or `fallback`.
  const working = async (work: () => Promise<void>, fallback: string) => {
    setBusy(true);
    try {
      await work();
    } catch (failure) {
      toaster.show(failureMessage(failure, fallback), 'err');
    } finally {
      setBusy(false);
    }
  };
  const engineStep = (work: () => Promise<{ params: Params; toast: string } | null>, fallback: string) =>
    working(async () => {
      const done = await work();
      if (done) step(done.params, done.toast);
    }, fallback);
  // An answer with its own toast (Randomise, the hinge buttons).
  const toastedStep = (work: () => Promise<{ params: Params; message: string }>, fallback: string) =>
    working(async () => {
      const done = await work();
      design.apply(done.params, true);
      toaster.show(done.message);
    }, fallback);

  return {
    busy,
    resetAll: () => {
      const keep = { name: params?.name };
      step({ ...defaults, ...(keep.name === undefined ? {} : keep) }, 'All settings reset.');
    },
    resetPanel: (panel) => {
      if (params) step(resetRecordPanel(params, defaults, panel), `${panel.title} reset.`);
    },
    applyFix: (issue, index) => {
      const fix = issue.fixes[index];
      if (params && fix)
        engineStep(async () => ({ params: await engine.fix(params, issue.code, fix.id), toast: `${fix.label}.` }), 'That fix could not be applied.');
    },
    autoFixAll: () => {
      if (params)
        engineStep(async () => {
          const fixed = await engine.autofix(params);
          const labels = fixed.applied.filter((label): label is string => typeof label === 'string');
          if (labels.length === 0) {
            toaster.show('Nothing to fix automatically');
            return null;
          }
          return { params: fixed.params, toast: `Auto-fix: ${labels.join(', ')}.` };
        }, 'The fixes could not be applied.');
    },
    applySize: (id) => {
      if (params && id)
        engineStep(async () => ({ params: await engine.applySize(params, id), toast: 'Standard size applied.' }), 'That size could not be applied.');
    },
    randomise: async () => {
      if (params)
        await toastedStep(() => engine.randomise(params, Math.floor(Math.random() * 0xffffffff), locked), `No new ${engine.noun} idea could be made.`);
    },
    hingeStep: toastedStep,
  };
}
