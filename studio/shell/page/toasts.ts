// Toasts: short messages, at most four on screen. One that names a saved file stays 9 s and can show
// the file in the file manager; the others 5 s.

export interface Toast {
  id: number;
  text: string;
  kind?: 'ok' | 'err';
  path?: string;
}

export const MAX_TOASTS = 4;

export const toastLifetime = (toast: Pick<Toast, 'path'>): number => (toast.path ? 9000 : 5000);

// A new toast drops the oldest when four are showing.
export function addToast(shown: readonly Toast[], toast: Toast): Toast[] {
  return [...shown, toast].slice(-MAX_TOASTS);
}

export const removeToast = (shown: readonly Toast[], id: number): Toast[] => shown.filter((t) => t.id !== id);

type Listener = (shown: readonly Toast[]) => void;

// The page's toast list with its timers; screens call show() and the shell renders the list.
export class Toaster {
  private shown: Toast[] = [];
  private next = 1;
  private readonly listeners = new Set<Listener>();

  constructor(private readonly timers: { set(work: () => void, ms: number): void } = {
    set: (work, ms) => void setTimeout(work, ms),
  }) {}

  show(text: string, kind?: Toast['kind'], path?: string): number {
    const toast: Toast = { id: this.next++, text, ...(kind ? { kind } : {}), ...(path ? { path } : {}) };
    this.shown = addToast(this.shown, toast);
    this.timers.set(() => this.dismiss(toast.id), toastLifetime(toast));
    this.emit();
    return toast.id;
  }

  dismiss(id: number): void {
    const left = removeToast(this.shown, id);
    if (left.length === this.shown.length) return;
    this.shown = left;
    this.emit();
  }

  get list(): readonly Toast[] {
    return this.shown;
  }

  subscribe(listener: Listener): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  private emit() {
    for (const listener of this.listeners) listener(this.shown);
  }
}
