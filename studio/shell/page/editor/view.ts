// Canvas view maths: z pixels per millimetre, (tx, ty) the screen position of the design's origin.

export interface View {
  z: number;
  tx: number;
  ty: number;
}
export interface Size {
  w: number;
  h: number;
}
export interface Placed extends Size {
  x: number;
  y: number;
}

export const INITIAL_VIEW: View = { z: 2, tx: 40, ty: 40 };
export const MIN_ZOOM = 0.2;
export const MAX_ZOOM = 80;
export const ACTUAL_SIZE = 96 / 25.4;
const SIDE_MARGIN = 60;
const TOP_BAND = 62;
const BOTTOM_BAND = 52;
const SHEET_GAP = 30;

export const clampZoom = (z: number): number => Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, z));

export function zoomLabel(z: number): string {
  return `${Math.floor((z / ACTUAL_SIZE) * 100 + 0.5)}%`;
}

// Zooms about the screen point (x, y), which keeps showing the same design point.
export function zoomAt(view: View, factor: number, x: number, y: number): View {
  const z = clampZoom(view.z * factor);
  const k = z / view.z;
  return { z, tx: x - (x - view.tx) * k, ty: y - (y - view.ty) * k };
}

export interface Point {
  x: number;
  y: number;
}

// Two fingers moved from (a0, b0) to (a1, b1): the view zooms by the ratio of their distances and the
// design point under their old midpoint follows the new midpoint, so panning and zooming go together.
export function pinchView(view: View, a0: Point, b0: Point, a1: Point, b1: Point): View {
  const before = Math.hypot(b0.x - a0.x, b0.y - a0.y);
  const after = Math.hypot(b1.x - a1.x, b1.y - a1.y);
  const z = before > 0 && after > 0 ? clampZoom(view.z * (after / before)) : view.z;
  const k = z / view.z;
  const m0 = { x: (a0.x + b0.x) / 2, y: (a0.y + b0.y) / 2 };
  const m1 = { x: (a1.x + b1.x) / 2, y: (a1.y + b1.y) / 2 };
  return { z, tx: m1.x - (m0.x - view.tx) * k, ty: m1.y - (m0.y - view.ty) * k };
}

// Sheets side by side in the grid whose column count gives the largest scale for the canvas.
export function arrangeSheets(sheets: Size[], canvas: Size): { placed: Placed[]; area: Size } {
  if (sheets.length === 0) return { placed: [], area: { w: 0, h: 0 } };
  let best: { placed: Placed[]; area: Size; scale: number } | null = null;
  for (let columns = 1; columns <= sheets.length; columns += 1) {
    const rows = Math.ceil(sheets.length / columns);
    const widths = Array.from({ length: columns }, (_, c) =>
      Math.max(...sheets.filter((_, i) => i % columns === c).map((s) => s.w)));
    const heights = Array.from({ length: rows }, (_, r) =>
      Math.max(...sheets.slice(r * columns, (r + 1) * columns).map((s) => s.h)));
    const xs = widths.map((_, c) => widths.slice(0, c).reduce((a, b) => a + b + SHEET_GAP, 0));
    const ys = heights.map((_, r) => heights.slice(0, r).reduce((a, b) => a + b + SHEET_GAP, 0));
    const placed = sheets.map((s, i) => ({ ...s, x: xs[i % columns], y: ys[Math.floor(i / columns)] }));
    const area = {
      w: widths.reduce((a, b) => a + b, 0) + SHEET_GAP * (columns - 1),
      h: heights.reduce((a, b) => a + b, 0) + SHEET_GAP * (rows - 1),
    };
    const scale = fitScale(area, canvas);
    if (!best || scale > best.scale) best = { placed, area, scale };
  }
  return { placed: best!.placed, area: best!.area };
}

function fitScale(area: Size, canvas: Size): number {
  return Math.min((canvas.w - SIDE_MARGIN) / area.w, (canvas.h - TOP_BAND - BOTTOM_BAND) / area.h);
}

// The area centred between the top and bottom bands at the largest scale that shows all of it.
export function fitView(area: Size, canvas: Size): View {
  if (area.w <= 0 || area.h <= 0) return INITIAL_VIEW;
  const z = clampZoom(fitScale(area, canvas));
  return {
    z,
    tx: (canvas.w - area.w * z) / 2,
    ty: TOP_BAND + (canvas.h - TOP_BAND - BOTTOM_BAND - area.h * z) / 2,
  };
}

export interface RulerStep {
  major: number; // millimetres between labelled ticks
  minor: number; // millimetres between small ticks
}

const MM_STEPS = [1, 2, 5, 10, 20, 50, 100, 200, 500];
const IN_STEPS = [1 / 16, 1 / 8, 1 / 4, 1 / 2, 1, 2, 5, 10];

// The first step that spans at least 50 px; minor ticks every fifth (mm) or quarter (in) of it.
export function rulerStep(z: number, units: 'mm' | 'in'): RulerStep {
  const steps = units === 'mm' ? MM_STEPS : IN_STEPS.map((s) => s * 25.4);
  const major = steps.find((s) => s * z >= 50) ?? steps[steps.length - 1];
  return { major, minor: major / (units === 'mm' ? 5 : 4) };
}

// Ticks from screen offset `from` to `to` along one ruler whose design origin sits at `origin` px.
export function rulerTicks(z: number, origin: number, from: number, to: number, step: RulerStep):
  { px: number; mm: number; major: boolean }[] {
  const ticks: { px: number; mm: number; major: boolean }[] = [];
  const first = Math.ceil((from - origin) / z / step.minor);
  const last = Math.floor((to - origin) / z / step.minor);
  const per = Math.round(step.major / step.minor);
  for (let i = first; i <= last && ticks.length < 4000; i += 1) {
    const mm = i * step.minor;
    ticks.push({ px: origin + mm * z, mm, major: ((i % per) + per) % per === 0 });
  }
  return ticks;
}
