// The editor's keyboard shortcuts. Ctrl+Z leaves a field being typed in to the field; the single
// letters work only outside fields.
import { useEffect } from 'preact/hooks';
import type { CanvasView } from './canvas_state';

export interface ShortcutActions {
  undo(): void;
  redo(): void;
  save(asNew: boolean): void;
  open(): void;
  exportSvg(): void;
  moreFormats(): void;
  shortcuts(): void;
  closeDialog(): void;
  canvas: CanvasView;
}

// The table the shortcuts dialog shows.
export const SHORTCUTS: [string, string][] = [
  ['H / Z', 'Hand tool / zoom tool; hold Space to pan'], ['Ctrl + 0', 'Fit sheet'], ['Ctrl + 1', 'Actual size'], ['Ctrl + + / −', 'Zoom'],
  ['Ctrl + Z, Ctrl + Shift + Z', 'Undo, redo'], ['Ctrl + S, Ctrl + O', 'Save project, open'], ['Ctrl + E, Ctrl + Shift + E', 'Export SVG, more formats'],
  ['↑ ↓ (Shift ×10)', 'Step a value'], ['?', 'This list'],
];

function isTyping(target: EventTarget | null): boolean {
  return target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement;
}

// The action of a shortcut with Ctrl (or Cmd) held, or null when the key has none.
function withModifier(e: KeyboardEvent, key: string, act: ShortcutActions): (() => void) | null {
  if (key === 'z' && !isTyping(e.target)) return e.shiftKey ? act.redo : act.undo;
  if (key === 's') return () => act.save(e.shiftKey);
  if (key === 'o') return act.open;
  if (key === 'e') return e.shiftKey ? act.moreFormats : act.exportSvg;
  if (key === '0') return act.canvas.fit;
  if (key === '1') return act.canvas.actualSize;
  if (key === '+' || key === '=' || key === '-') return () => act.canvas.zoomBy(key === '-' ? 0.8 : 1.25);
  return null;
}

// Re-registered on every render, so each key acts on what is on screen now.
export function useShortcuts(act: ShortcutActions, active = true) {
  useEffect(() => {
    if (!active) return undefined;
    const keys = (e: KeyboardEvent) => {
      const mod = e.ctrlKey || e.metaKey;
      const key = e.key.toLowerCase();
      if (mod) {
        const action = withModifier(e, key, act);
        if (!action) return;
        e.preventDefault();
        action();
      } else if (!isTyping(e.target) && !e.altKey) {
        if (key === 'h') act.canvas.setTool('hand');
        else if (key === 'z') act.canvas.setTool('zoom');
        else if (e.key === '?') act.shortcuts();
        else if (key === 'escape') act.closeDialog();
      }
    };
    window.addEventListener('keydown', keys);
    return () => window.removeEventListener('keydown', keys);
  });
}
