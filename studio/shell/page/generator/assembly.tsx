// How a design's parts go together, as its engine tells it: one numbered step per group of new parts.
// Shown only for designs that say; it folds like the dock's panels.
import { useState } from 'preact/hooks';
import type { AssemblyStep } from '../editor/engine';

export function AssemblyPanel({ steps }: { steps: AssemblyStep[] }) {
  const [open, setOpen] = useState(true);
  if (steps.length === 0) return null;
  return (
    <section class={`panel ${open ? '' : 'closed'}`} data-panel="assembly" aria-label="Assembly" data-testid="assembly">
      <header class="panel-head">
        <button type="button" class="panel-toggle" aria-expanded={open} onClick={() => setOpen(!open)}>
          <span class="chevron" aria-hidden="true" />
          Assembly
        </button>
      </header>
      {open ? (
        <ol class="panel-body assembly-steps">
          {steps.map((step, i) => (
            <li key={`${i}-${step.title}`}>
              <span class="assembly-count">Step {i + 1} of {steps.length}</span>
              <strong class="assembly-title">{step.title}</strong>
              <p>{step.text}</p>
              {step.parts.length > 0 ? <p class="field-note">New parts: {step.parts.join(', ')}</p> : null}
            </li>
          ))}
        </ol>
      ) : null}
    </section>
  );
}
