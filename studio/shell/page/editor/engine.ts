// What an editor asks its section's engine for. The engine (C++ commands) owns the record's rules,
// which fields show, the build, the checks and the files; the editor only shows the answers.
import type { BuildPace } from './schedule';

export type Params = Record<string, unknown>;

export interface FieldSpec {
  // A top-level key of the record, or a dotted path into one of its objects ("fit.mode").
  key: string;
  label: string;
  kind: 'length' | 'number' | 'choice' | 'flag' | 'text' | 'font' | 'image';
  step?: number;
  min?: number;
  max?: number;
  options?: { value: string; label: string; title?: string }[];
  help?: string;
  // Unset means the engine works the value out; an empty field or 0 returns it to that.
  automatic?: boolean;
  unit?: string;
  // A choice whose values are stored as numbers.
  numeric?: boolean;
  // How a choice shows: a row of buttons or a drop-down (the engine decides).
  control?: 'segmented' | 'dropdown';
  // A number with a slider under its field.
  slider?: boolean;
  // Kept in the panel's fold of advanced settings.
  advanced?: boolean;
  // A seed: a "New <label>" button draws a fresh value.
  random?: boolean;
  placeholder?: string;
  maxLength?: number;
  multiline?: boolean;
  // A picture's file types, for an image field.
  accept?: string;
  // A font field's preview text when the design has none.
  sample?: string;
}

export interface PanelSpec {
  id: string;
  title: string;
  fields: FieldSpec[];
  note?: string;
  help?: string;
  // Keys of the record its reset returns to the defaults besides its fields' own.
  resetKeys?: string[];
  // False when the panel starts folded.
  open?: boolean;
}

// Which fields of the panels mean something for the record, and labels that depend on it.
export interface FormState {
  hidden: string[];
  labels: Record<string, string>;
  // For a choice, the values that can be picked now; a choice not listed has all of its own.
  options?: Record<string, string[]>;
  // A sentence under a field.
  notes?: Record<string, string>;
}

export type LayerKey = 'outline' | 'inner' | 'cuts' | 'score' | 'engrave';

// One part as the engine draws it: SVG path data per layer in part millimetres, and its box.
// A picture on a part, in part millimetres; flipped pictures are drawn mirrored within their box.
export interface DrawnPicture {
  href: string;
  x: number;
  y: number;
  w: number;
  h: number;
  clip?: [number, number][];
  flip?: boolean;
}

export interface DrawnPart {
  name: string;
  box: [number, number, number, number];
  images?: DrawnPicture[];
  outline?: string;
  inner?: string;
  cuts?: string;
  score?: string;
  engrave?: string;
}

// A placement: which part, on which sheet, at which offset from the sheet's corner.
export interface DrawnItem {
  part: number;
  sheet: number;
  x: number;
  y: number;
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

// The bend analysis panel's figures, in millimetres.
export interface BendFigures {
  verdict: 'ok' | 'warn' | 'err';
  rN: number;
  rMin: number;
  wallLength: number;
  wallHeight: number;
  slitLength: number;
  slitsPerColumn: number;
  barLength: number;
  barWidth: number;
  columns: number;
  note?: string;
  flipAngle?: number;
}

export interface Arranged {
  sheets: DrawnSheet[];
  parts: DrawnPart[];
  items: DrawnItem[];
  issues: Issue[];
  summary: string;
  // The width and height the parts take, in mm; none when nothing is placed.
  used?: { w: number; h: number };
  fit: string;
  // Every part lies on the bed or the sheets.
  fits: boolean;
  sheetCount: number;
  thickness: number;
  error?: string;
  bend?: BendFigures;
  // The engine's base name for files of this record.
  fileName?: string;
  // The hinge style the record's lattice matches, if any.
  hingeStyle?: string | null;
  form?: FormState;
  // How the parts go together, step by step, when the design says.
  assembly?: AssemblyStep[];
  // The sheet controls' status line and, while resized to fit sheets, the resize card.
  sheetStatus?: string;
  resizeCard?: string;
  // The faces an ornament may sit on, and how each decoration was placed.
  faces?: { id: string; name: string }[];
  decor?: DecorReport[];
}

// The engine's report of one placed decoration.
export interface DecorReport {
  id: string;
  name: string;
  surface: string;
  kept: number;
  rejected: boolean;
  reason: string;
  size: number;
  copies: number;
  op: string;
  box?: { cx: number; cy: number; w: number; h: number; rotate: number; nudgeX: number; nudgeY: number; whole: boolean };
  marks?: string;
}

// One step of putting the parts together: the new parts' names, a repeated name once as "<name> ×<n>".
export interface AssemblyStep {
  title: string;
  text: string;
  parts: string[];
}

// One answer of the engine for a record, and the record itself when a change made it.
export interface Updated {
  params: Params | null;
  arranged: Arranged;
  // What a choice's change told the maker (several fields changed with it).
  toast?: string;
  // How long the engine took to build and arrange it, when it says; the editor's pace goes by it.
  buildMs?: number;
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
  tags?: string[];
}

export interface ExportedFile {
  name: string;
  data: Uint8Array;
  mime: string;
  count?: number;  // files inside a zip
  notes?: string[];  // what the export bundle tells the user
}

// The names list's zip and the line that says how many rows were made.
export interface BatchFile extends ExportedFile {
  status: string;
}

// A batch under way: its zip once made, and the stop its Cancel asks for (the zip then fails with kind
// "cancelled").
export interface BatchRun {
  file: Promise<BatchFile>;
  cancel(): void;
}

export interface ExportRequest {
  format: 'svg' | 'dxf' | 'pdf' | 'lbrn2' | 'png' | 'jpg';
  inches?: boolean;
  split?: boolean;
  dpi?: 72 | 150 | 300 | 600;
  mirror?: boolean;
  hairline?: boolean;
  merge?: boolean;
}

export interface HingeStyle {
  id: string;
  name: string;
  title: string;
  change: Params;
}

// The lists an editor offers that come from the engine's tables.
export interface Choices {
  patterns: { id: string; name: string; title: string }[];
  styles: HingeStyle[];
  layers: { key: string; name: string; color: string }[];
  materials: { id: string; name: string }[];
  sheets: { id: string; name: string; w: number; h: number; group: string }[];
  autoFitHelp: string;
  // Fields of the record a maker can lock against Randomise.
  lockable?: string[];
  machines?: Machine[];
}

// A machine profile: its bed in millimetres and the cut-file format it reads best.
export interface Machine {
  id: string;
  name: string;
  bedW: number;
  bedH: number;
  format: string;
}

export interface Toasted {
  params: Params;
  message: string;
}

export interface SectionEngine {
  product: string;
  // The section's name at the top of the dock.
  title: string;
  noun: string;
  autosaveKey: string;
  // The record's version, kept with its autosave.
  version: number;
  // Empty when the engine is present; otherwise the sentence the canvas shows in its place.
  missing: string;
  // When builds count as slow and how long requests then wait for quiet; unset: the hinge box's pace,
  // and changes are sent at once.
  pace?: BuildPace;
  defaults(): Promise<Params>;
  panels(): Promise<PanelSpec[]>;
  choices(): Promise<Choices>;
  // The record arranged, after a change of some settings (and what it implies) when one is given. A
  // picked material's own record goes with a change that names it.
  update(params: Params, change?: Params, material?: unknown): Promise<Updated>;
  baseName(params: Params): string;
  // A stored or partial record made whole (defaults under it, older shapes migrated).
  merge(stored: Params): Promise<Params>;
  // The autosaved record opened again: made whole, with the switches that never survive a reload off.
  restore?(stored: Params): Promise<Params>;
  fix(params: Params, code: string, fixId: string): Promise<Params>;
  autofix(params: Params): Promise<{ params: Params; applied: unknown[] }>;
  // A new idea that keeps the locked fields.
  randomise(params: Params, seed: number, locked: readonly string[]): Promise<{ params: Params; message: string }>;
  // The hinge box's own buttons.
  fitHinge?(params: Params): Promise<Toasted>;
  shuffleHinge?(params: Params, seed: number): Promise<Toasted>;
  patternDiagram?(params: Params): Promise<{ svg: string; width: number } | null>;
  // The picture of one option of the pickers above the canvas, as SVG text.
  rail(rail: string, value: string): Promise<string>;
  sizes(): Promise<StandardSize[]>;
  applySize(params: Params, id: string): Promise<Params>;
  presets(): Promise<SectionPreset[]>;
  presetThumbnail(id: string): Promise<string>;
  // A stored record's drawing (a project file's), as SVG text.
  thumbnail(params: Params): Promise<string>;
  exportFile(params: Params, request?: ExportRequest): Promise<ExportedFile>;
  // The parts list (CSV) of the record, where this section's engine writes one.
  partsList?(params: Params): Promise<ExportedFile>;
  // The project file's text and the name to save it under.
  projectFile(params: Params, baseName: string): Promise<{ text: string; name: string }>;
  // A project file's record for this section, made whole, and how many of its fonts were added on this
  // device; a sentence when it is not one. A file of another section is handed to it: the failure then
  // has kind "handoff" and names that section.
  readProject(name: string, bytes: Uint8Array): Promise<{ params: Params; fonts: number }>;
  // One design per name of the list (lines or CSV text), as one zip; `progress` hears the rows done
  // while it runs.
  // `photos`: the pictures chosen for the list's photo column, by file name, as data URLs.
  batch?(params: Params, names: string, progress: (done: number, rows: number) => void, photos?: Record<string, string>): BatchRun;
  // The design has a picture a batch row's photo replaces.
  batchPhotos?: boolean;
  // The record of a project file another section handed to this one, taken once.
  takeOpened?(): Promise<{ params: Params; name: string } | null>;
}
