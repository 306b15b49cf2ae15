// How numbers, sizes and times read on screen. Stored values stay millimetres.

export type Units = 'mm' | 'in';

// "<v> mm" to 0.1, or "<v> in" to three decimals (two for cursor coordinates); "—" when not finite.
export function formatLength(mm: number, units: Units, cursor = false): string {
  if (!Number.isFinite(mm)) return '—';
  if (units === 'in') return `${(mm / 25.4).toFixed(cursor ? 2 : 3)} in`;
  return `${trimZeros((Math.floor(mm * 10 + 0.5) / 10).toFixed(1))} mm`;
}

// The number a field shows in the display unit.
export function displayValue(mm: number, units: Units): string {
  if (!Number.isFinite(mm)) return '';
  return units === 'in' ? trimZeros((mm / 25.4).toFixed(3)) : trimZeros(mm.toFixed(2));
}

export const toMillimetres = (value: number, units: Units): number => (units === 'in' ? value * 25.4 : value);

function trimZeros(text: string): string {
  return text.includes('.') ? text.replace(/0+$/, '').replace(/\.$/, '') : text;
}

// One arrow-key step of a field: in inches 1/8 in for coarse fields (mm step ≥ 1), else 0.01 in;
// the fine steps are 1/16 in and 0.005 in. Shift multiplies by ten.
export function fieldStep(mmStep: number, units: Units, fine = false): number {
  if (units === 'mm') return fine ? mmStep / 2 : mmStep;
  if (mmStep >= 1) return fine ? 1.5875 : 3.175;
  return fine ? 0.127 : 0.254;
}

export function formatSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${Math.floor(bytes / 1024 + 0.5)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}

export function relativeTime(thenMs: number, nowMs: number): string {
  const seconds = Math.max(0, Math.floor((nowMs - thenMs) / 1000));
  if (seconds < 60) return 'just now';
  const minutes = Math.floor(seconds / 60);
  if (minutes < 60) return `${minutes} min ago`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours} h ago`;
  const days = Math.floor(hours / 24);
  if (days < 30) return days === 1 ? 'yesterday' : `${days} days ago`;
  return new Date(thenMs).toLocaleDateString();
}

// "box.crvp" → ["box", ".crvp"]; a name without a dot has no extension.
export function splitName(name: string): [string, string] {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? [name.slice(0, dot), name.slice(dot)] : [name, ''];
}

export function folderOf(path: string): string {
  const slash = path.lastIndexOf('/');
  return slash > 0 ? path.slice(0, slash) : '/';
}

export function fileName(path: string): string {
  return path.slice(path.lastIndexOf('/') + 1);
}
