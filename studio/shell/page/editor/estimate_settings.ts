// The estimate settings as the panel edits them; the engine normalises what is saved.
export type SpeedOperation = 'cut' | 'score' | 'engrave';
export interface SpeedRow {
  speed: number;
  passes: number;
}
export type MachineSpeeds = Partial<Record<SpeedOperation, SpeedRow>>;
export interface EstimateSettings {
  machine: string;
  price?: number | null;
  currency?: string;
  interval?: number;
  speeds?: Record<string, MachineSpeeds>;
}

function number(text: string): number | null {
  if (text.trim() === '') return null;
  const value = Number(text);
  return Number.isFinite(value) ? value : null;
}

function withRow(settings: EstimateSettings, machine: string, op: SpeedOperation, row: SpeedRow | null): EstimateSettings {
  const rows: MachineSpeeds = { ...(settings.speeds?.[machine] ?? {}) };
  if (row) rows[op] = row;
  else delete rows[op];
  const speeds = { ...(settings.speeds ?? {}) };
  if (Object.keys(rows).length > 0) speeds[machine] = rows;
  else delete speeds[machine];
  return { ...settings, speeds };
}

// An empty or non-positive speed removes the operation's row; a new row starts with one pass.
export function withSpeed(settings: EstimateSettings, machine: string, op: SpeedOperation, text: string): EstimateSettings {
  const speed = number(text);
  if (speed === null || speed <= 0) return withRow(settings, machine, op, null);
  const passes = settings.speeds?.[machine]?.[op]?.passes ?? 1;
  return withRow(settings, machine, op, { speed, passes });
}

// Passes are whole and at least 1; a non-positive value, or one without a speed, changes nothing.
export function withPasses(settings: EstimateSettings, machine: string, op: SpeedOperation, text: string): EstimateSettings {
  const passes = number(text);
  const row = settings.speeds?.[machine]?.[op];
  if (passes === null || passes <= 0 || !row) return settings;
  return withRow(settings, machine, op, { ...row, passes: Math.max(1, Math.round(passes)) });
}

// An interval outside 0.01 – 2 mm is not kept.
export function withInterval(settings: EstimateSettings, text: string): EstimateSettings {
  const interval = number(text);
  return interval === null || interval < 0.01 || interval > 2 ? settings : { ...settings, interval };
}

// Empty: no price; otherwise at least 0.
export function withPrice(settings: EstimateSettings, text: string): EstimateSettings {
  const price = number(text);
  if (text.trim() === '') return { ...settings, price: null };
  return price === null ? settings : { ...settings, price: Math.max(0, price) };
}
