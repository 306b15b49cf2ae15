// What an editor asks its section's engine for. The engine (C++ commands) owns the record's rules,
// its fields, the build, the checks and the files; the editor only shows the answers.

export type Params = Record<string, unknown>;

export interface FieldSpec {
  key: string;
  label: string;
  kind: 'length' | 'number' | 'choice' | 'flag' | 'text';
  step?: number;
  min?: number;
  max?: number;
  options?: { value: string; label: string }[];
  help?: string;
}

export interface PanelSpec {
  id: string;
  title: string;
  fields: FieldSpec[];
  note?: string;
}

export interface DrawnPath {
  layer: 'outline' | 'inner' | 'hinge' | 'score' | 'engrave';
  d: string;
}

export interface DrawnItem {
  sheet: number;
  x: number;
  y: number;
  paths: DrawnPath[];
  label?: string;
  // The outer outline in part coordinates, for the 3D view.
  outline?: [number, number][];
  holes?: [number, number][][];
}

export interface DrawnSheet {
  w: number;
  h: number;
  label: string;
  warn?: boolean;
}

export interface IssueFix {
  id: string;
  label: string;
  safe?: boolean;
}

export interface Issue {
  code: string;
  level: 'error' | 'warn' | 'info';
  message: string;
  fixes: IssueFix[];
  at?: { sheet: number; x: number; y: number; w: number; h: number };
}

export interface Stat {
  label: string;
  value: string;
}

export interface Arranged {
  sheets: DrawnSheet[];
  items: DrawnItem[];
  issues: Issue[];
  summary: string;
  fit: string;
  thickness: number;
  error?: string;
  // The build's figures ("Wall strip", "Bend", ...) and the bend verdict, for the analysis panel.
  stats?: Stat[];
  // The engine's base name for files of this record.
  fileName?: string;
  verdict?: 'ok' | 'warn' | 'err';
}

export interface StandardSize {
  group: string;
  id: string;
  label: string;
}

export interface SectionPreset {
  id: string;
  name: string;
  note: string;
  group: string;
  params: Params;
}

export interface ExportedFile {
  name: string;
  data: Uint8Array;
  mime: string;
}

export interface SectionEngine {
  product: string;
  noun: string;
  autosaveKey: string;
  // Empty when the engine is present; otherwise the sentence the canvas shows in its place.
  missing: string;
  defaults(): Promise<Params>;
  panels(): Promise<PanelSpec[]>;
  arrange(params: Params): Promise<Arranged>;
  baseName(params: Params): string;
  // A stored or partial record made whole (defaults under it, older shapes migrated).
  merge(stored: Params): Promise<Params>;
  // One change of a setting and what it implies for the rest of the record.
  edit(params: Params, change: Params): Promise<Params>;
  fix(params: Params, code: string, fixId: string): Promise<Params>;
  autofix(params: Params): Promise<{ params: Params; applied: unknown[] }>;
  randomise(params: Params, seed: number): Promise<{ params: Params; message: string }>;
  sizes(): Promise<StandardSize[]>;
  applySize(params: Params, id: string): Promise<Params>;
  presets(): Promise<SectionPreset[]>;
  presetThumbnail(id: string): Promise<string>;
  exportFile(params: Params): Promise<ExportedFile>;
  projectText(params: Params, units: string): Promise<string>;
  readProject(text: string): Promise<{ params: Params; units: string }>;
}
