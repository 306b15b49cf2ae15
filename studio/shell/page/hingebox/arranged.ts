// The hinge box engine's arrangement answer turned into what the canvas draws: every part's rings as
// SVG path data in part millimetres, placed on its sheet.
import type { Arranged, DrawnItem, DrawnPath, DrawnSheet, Issue, Stat } from '../editor/engine';

type Point = [number, number];
type Ring = Point[];

export interface EnginePart {
  name?: string;
  outline?: Ring[];
  inner?: Ring[];
  cuts?: Ring[];
  score?: Ring[];
  engrave?: unknown;
  bbox?: { x0: number; y0: number; x1: number; y1: number };
}

interface EngineItem {
  pt: EnginePart;
  w: number;
  h: number;
  ox: number;
  oy: number;
}

export interface EngineArranged {
  params: Record<string, unknown>;
  fileName?: string;
  result: { parts?: { outer?: Ring; holes?: Ring[] }[]; stats?: Stat[]; error?: string };
  model?: { verdict?: string };
  issues: Issue[];
  layout?: { width: number; height: number; items: EngineItem[]; sheets?: { x: number; y: number; w: number; h: number; label: string }[] };
  sheets?: number;
  fits?: boolean;
  scale?: number;
}

const short = (v: number): string => String(Math.round(v * 1000) / 1000);

const isRing = (ring: unknown): ring is Ring =>
  Array.isArray(ring) && ring.length > 1 && ring.every((p) => Array.isArray(p) && typeof p[0] === 'number' && typeof p[1] === 'number');

// One ring as path data; a ring whose ends meet is closed.
export function ringPath(ring: Ring): string {
  const [first, ...rest] = ring;
  const last = ring[ring.length - 1];
  const closed = first[0] === last[0] && first[1] === last[1];
  const points = closed ? rest.slice(0, -1) : rest;
  return `M${short(first[0])} ${short(first[1])}${points.map((p) => `L${short(p[0])} ${short(p[1])}`).join('')}${closed ? 'Z' : ''}`;
}

const ringsPath = (rings: unknown): string => (Array.isArray(rings) ? rings.filter(isRing).map(ringPath).join('') : '');

function partPaths(part: EnginePart): DrawnPath[] {
  const layers: [DrawnPath['layer'], unknown][] = [
    ['outline', part.outline], ['inner', part.inner], ['hinge', part.cuts], ['score', part.score], ['engrave', part.engrave],
  ];
  return layers.flatMap(([layer, rings]) => {
    const d = ringsPath(rings);
    return d ? [{ layer, d }] : [];
  });
}

const num = (v: unknown, fallback: number): number => (typeof v === 'number' && Number.isFinite(v) ? v : fallback);
const mm = (v: number): string => `${Math.round(v)}`;

// Which part a check is about, so "Show" can point at it.
const ISSUE_PART: Record<string, string> = { BEND: 'WALL', WEAK_BARS: 'WALL', FLEXIBLE: 'WALL', NO_LIP: 'LID', FLIP_ANGLE: 'LID', NO_TABS: 'WALL' };

export function toArranged(answer: EngineArranged): Arranged {
  const params = answer.params;
  const bedW = num(params.bedW, 600);
  const bedH = num(params.bedH, 400);
  const layout = answer.layout;
  const tooBig = answer.issues.some((i) => i.code === 'TOO_BIG');
  const rects = layout?.sheets?.length ? layout.sheets : [{ x: 0, y: 0, w: bedW, h: bedH, label: `Laser bed ${mm(bedW)} × ${mm(bedH)}` }];
  const sheets: DrawnSheet[] = rects.map((r) => ({ w: r.w, h: r.h, label: r.label, warn: tooBig }));
  const items: DrawnItem[] = (layout?.items ?? []).map((item) => {
    const box = item.pt.bbox ?? { x0: 0, y0: 0, x1: item.w, y1: item.h };
    const left = item.ox + box.x0;
    const top = item.oy + box.y0;
    const found = rects.findIndex((r) => left >= r.x - 1 && left < r.x + r.w && top >= r.y - 1 && top < r.y + r.h);
    const sheet = Math.max(0, found);
    return { sheet, x: item.ox - rects[sheet].x, y: item.oy - rects[sheet].y, paths: partPaths(item.pt), label: item.pt.name ?? '',
      ...(isRing(item.pt.outline?.[0]) ? { outline: item.pt.outline[0], holes: (item.pt.inner ?? []).filter(isRing) } : {}) };
  });
  const at = (code: string): Issue['at'] => {
    const name = ISSUE_PART[code];
    const index = (layout?.items ?? []).findIndex((item) => name === undefined || item.pt.name === name);
    if (index < 0 || !layout) return undefined;
    const item = layout.items[index];
    const box = item.pt.bbox ?? { x0: 0, y0: 0, x1: item.w, y1: item.h };
    return { sheet: items[index].sheet, x: items[index].x + box.x0, y: items[index].y + box.y0, w: box.x1 - box.x0, h: box.y1 - box.y0 };
  };
  const issues = answer.issues.map((issue) => ({ ...issue, fixes: issue.fixes ?? [], ...(layout && issue.code !== 'BUILD' ? { at: at(issue.code) } : {}) }));
  const count = layout?.items.length ?? 0;
  const scale = num(answer.scale, 1);
  const fit = [
    (answer.sheets ?? 1) > 1 ? `${answer.sheets} sheets` : '',
    scale < 1 ? `Resized to ${Math.round(scale * 1000) / 10}%` : '',
    answer.fits === false ? 'Does not fit' : '',
  ].filter(Boolean).join(' · ');
  const verdict = answer.model?.verdict;
  return {
    sheets,
    items,
    issues,
    summary: layout ? `Parts ${count} · Used ${mm(layout.width)} × ${mm(layout.height)} mm` : 'Parts 0',
    fit,
    thickness: num(params.T, 3),
    stats: answer.result.stats ?? [],
    ...(answer.fileName ? { fileName: answer.fileName } : {}),
    ...(verdict === 'ok' || verdict === 'warn' || verdict === 'err' ? { verdict } : {}),
    ...(answer.result.error ? { error: answer.result.error } : {}),
  };
}
