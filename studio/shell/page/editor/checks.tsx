// The checks list under the bend figures: the engine's issues with their fixes, "Show" to point at
// where one is, and "Auto-fix all" when some fix is safe.
import type { Issue } from './engine';
import type { Steps } from './steps';

export function Checks({ issues, missing, steps, onShow }: { issues: Issue[]; missing: string; steps: Steps; onShow(at: Issue['at'] | null): void }) {
  const { busy } = steps;
  return (
    <section class="checks" aria-label="Checks" data-testid="checks">
      <header class="checks-head">
        <span>Checks</span>
        {issues.some((i) => i.fixes.some((f) => f.safe)) ? <button type="button" class="link" disabled={busy} onClick={steps.autoFixAll}>Auto-fix all</button> : null}
      </header>
      {issues.length === 0 ? <p class="check-ok">{missing ? 'Checks appear once the box is built.' : 'No problems found.'}</p> : null}
      {issues.map((issue) => (
        <div class={`check check-${issue.level}`} key={issue.code + issue.message} data-code={issue.code}>
          <p>{issue.message}</p>
          <div class="check-actions">
            {issue.at ? <button type="button" class="link" onClick={() => onShow(issue.at ?? null)}>Show</button> : null}
            {issue.fixes.map((fix, i) => (
              <button type="button" class="fix" key={fix.id} disabled={busy} title={fix.safe ? 'Auto-fix all applies this one' : undefined}
                onClick={() => steps.applyFix(issue, i)}>{fix.label}</button>
            ))}
          </div>
        </div>
      ))}
    </section>
  );
}
