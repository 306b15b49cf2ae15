// The hinge box engine's editor answer turned into what the canvas and panels show. The engine sends
// each part once as path data; this only adds the sheet warnings, the summary and the fit line.
import type { Arranged, BendFigures, DecorReport, DrawnItem, DrawnPart, FormState, Issue, Params, Updated } from '../editor/engine';
import { displayValue, type Units } from '../format';

export interface EngineUpdate {
  params?: Params;
  fileName?: string;
  T?: number;
  issues: Issue[];
  form?: FormState;
  hingeStyle?: string | null;
  bend?: BendFigures;
  error?: string;
  layout?: {
    // Absent when the box did not build: its sheets are there, with nothing on them.
    width?: number;
    height?: number;
    sheets: { w: number; h: number; label: string }[];
    parts: DrawnPart[];
    items: DrawnItem[];
  };
  sheetCount?: number;
  fits?: boolean;
  scale?: number;
  sheetStatus?: string;
  resizeCard?: string;
  faces?: { id: string; name: string }[];
  decor?: DecorReport[];
}

const num = (v: unknown, fallback: number): number => (typeof v === 'number' && Number.isFinite(v) ? v : fallback);
const mm = (v: number): string => `${Math.round(v)}`;

// Which part a check is about, so "Show" can point at it.
const ISSUE_PART: Record<string, string> = { BEND: 'WALL', WEAK_BARS: 'WALL', FLEXIBLE: 'WALL', NO_LIP: 'LID', FLIP_ANGLE: 'LID', NO_TABS: 'WALL' };

// Where a check points: its part's box on its sheet, or the first part for checks of the whole box.
function issuePlace(code: string, parts: DrawnPart[], items: DrawnItem[]): Issue['at'] {
  const name = ISSUE_PART[code];
  const item = items.find((i) => name === undefined || parts[i.part]?.name === name);
  const part = item ? parts[item.part] : undefined;
  if (!item || !part) return undefined;
  const [x0, y0, x1, y1] = part.box;
  return { sheet: item.sheet, x: item.x + x0, y: item.y + y0, w: x1 - x0, h: y1 - y0 };
}

export function toArranged(answer: EngineUpdate): Arranged {
  const layout = answer.layout;
  const tooBig = answer.issues.some((i) => i.code === 'TOO_BIG');
  const sheets = (layout?.sheets ?? []).map((s) => ({ w: s.w, h: s.h, label: s.label, warn: tooBig }));
  const parts = layout?.parts ?? [];
  const items = layout?.items ?? [];
  const issues = answer.issues.map((issue) => ({
    ...issue, fixes: issue.fixes ?? [], ...(items.length > 0 && issue.code !== 'BUILD' ? { at: issuePlace(issue.code, parts, items) } : {}),
  }));
  const scale = num(answer.scale, 1);
  const count = answer.sheetCount ?? 1;
  const fit = [
    count > 1 ? `${count} sheets` : '',
    scale < 1 ? `Resized to ${Math.round(scale * 1000) / 10}%` : '',
    answer.fits === false ? 'Does not fit' : '',
  ].filter(Boolean).join(' · ');
  return {
    sheets,
    parts,
    items,
    issues,
    summary: layout?.width !== undefined && layout.height !== undefined
      ? `Parts ${items.length} · Used ${mm(layout.width)} × ${mm(layout.height)} mm` : 'Parts 0',
    ...(layout?.width !== undefined && layout.height !== undefined ? { used: { w: layout.width, h: layout.height } } : {}),
    fit,
    fits: answer.fits !== false,
    sheetCount: count,
    thickness: num(answer.T, 3),
    ...(answer.fileName ? { fileName: answer.fileName } : {}),
    ...(answer.bend ? { bend: answer.bend } : {}),
    ...(answer.error ? { error: answer.error } : {}),
    ...(answer.form ? { form: answer.form } : {}),
    ...(answer.hingeStyle !== undefined ? { hingeStyle: answer.hingeStyle } : {}),
    ...(answer.sheetStatus ? { sheetStatus: answer.sheetStatus } : {}),
    ...(answer.resizeCard ? { resizeCard: answer.resizeCard } : {}),
    ...(answer.faces ? { faces: answer.faces } : {}),
    ...(answer.decor ? { decor: answer.decor } : {}),
  };
}

export const toUpdated = (answer: EngineUpdate): Updated => ({ params: answer.params ?? null, arranged: toArranged(answer) });

// The status bar's summary in the display unit: inches to three decimals.
export function usedSummary(arranged: Arranged, units: Units): string {
  if (units !== 'in' || !arranged.used) return arranged.summary;
  return `Parts ${arranged.items.length} · Used ${displayValue(arranged.used.w, 'in')} × ${displayValue(arranged.used.h, 'in')} in`;
}
