// The editing history of one editor: whole parameter records compared as JSON text. A change may be
// pending (a slider being dragged) and is then undone as one step.

export const HISTORY_LIMIT = 100;

export class History<T> {
  private current: T;
  private committedText: string;
  private readonly undoStack: string[] = [];
  private readonly redoStack: string[] = [];
  private pending = false;
  private revision = 0;

  constructor(initial: T) {
    this.current = initial;
    this.committedText = JSON.stringify(initial);
  }

  get params(): T {
    return this.current;
  }
  get rev(): number {
    return this.revision;
  }
  get canUndo(): boolean {
    return this.undoStack.length > 0 || this.pending;
  }
  get canRedo(): boolean {
    return this.redoStack.length > 0;
  }

  // Commits the record (or the current one). A record equal to the committed one adds no step.
  commit(record?: T): void {
    if (record !== undefined) this.current = record;
    const text = JSON.stringify(this.current);
    if (text !== this.committedText) {
      this.undoStack.push(this.committedText);
      if (this.undoStack.length > HISTORY_LIMIT) this.undoStack.shift();
      this.redoStack.length = 0;
      this.committedText = text;
    }
    this.pending = false;
    this.revision += 1;
  }

  replace(record: T, commitNow = true): void {
    if (commitNow) {
      this.commit(record);
      return;
    }
    this.current = record;
    this.pending = true;
    this.revision += 1;
  }

  undo(): boolean {
    const text = JSON.stringify(this.current);
    if (this.pending && text !== this.committedText) {
      this.redoStack.push(text);
      this.current = JSON.parse(this.committedText) as T;
      this.pending = false;
      this.revision += 1;
      return true;
    }
    this.pending = false;
    const previous = this.undoStack.pop();
    if (previous === undefined) return false;
    this.redoStack.push(this.committedText);
    this.committedText = previous;
    this.current = JSON.parse(previous) as T;
    this.revision += 1;
    return true;
  }

  // A change still pending is a new step: it is committed first, which clears what could be redone.
  redo(): boolean {
    if (this.pending) this.commit();
    const next = this.redoStack.pop();
    if (next === undefined) return false;
    this.undoStack.push(this.committedText);
    if (this.undoStack.length > HISTORY_LIMIT) this.undoStack.shift();
    this.committedText = next;
    this.current = JSON.parse(next) as T;
    this.pending = false;
    this.revision += 1;
    return true;
  }
}
