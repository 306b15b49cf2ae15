// The true-scale canvas: sheets, their grid and the arranged parts, rulers along two edges and the
// heads-up zoom bar. The view is the editor's; this component draws it and reports gestures.
import { useEffect, useRef, useState } from 'preact/hooks';
import type { Arranged, DrawnPart, DrawnPicture, LayerKey } from './engine';
import { formatLength, type Units } from '../format';
import { ACTUAL_SIZE, arrangeSheets, pinchView, type Point, rulerStep, rulerTicks, type View, zoomAt, zoomLabel } from './view';

export type Tool = 'hand' | 'zoom';
const RULER = 20;

const LAYER_STYLE: Record<LayerKey, { color: string; width: number; dash?: number[] }> = {
  outline: { color: '#1f2a37', width: 1.2 },
  inner: { color: '#2563a8', width: 1 },
  cuts: { color: '#b4532a', width: 1 },
  score: { color: '#6b7f3a', width: 1, dash: [4, 2.5] },
  engrave: { color: '#7d5fa6', width: 1 },
};
const DRAW_ORDER: LayerKey[] = ['engrave', 'cuts', 'inner', 'score', 'outline'];

// Which layers the canvas shows, from the record's layer switches (score lines have no switch; part
// names go with the engraved labels layer).
export type Visible = Record<LayerKey | 'names', boolean>;
export function visibleLayers(layers: unknown): Visible {
  const shown = (key: string) => {
    const layer = (layers as Record<string, { vis?: unknown } | undefined> | undefined)?.[key];
    return layer?.vis !== false;
  };
  return { outline: shown('outline'), inner: shown('slots'), cuts: shown('hinge'), score: true, engrave: shown('labels'), names: shown('labels') };
}

// Hinge slits thin out and fade when they crowd together on screen.
export function slitStroke(pitchMm: number, z: number): { width: number; alpha: number } {
  const onScreen = pitchMm * z;
  return { width: onScreen < 4 ? 0.6 : 1, alpha: pitchMm > 0 && onScreen < 7 ? 0.45 : 1 };
}

// Path objects are made once per part of an answer, not on every frame.
const shapes = new WeakMap<DrawnPart, Map<string, Path2D>>();
function shapeOf(part: DrawnPart, key: LayerKey | 'fill'): Path2D | null {
  let cached = shapes.get(part);
  if (!cached) {
    cached = new Map();
    shapes.set(part, cached);
  }
  const found = cached.get(key);
  if (found) return found;
  const d = key === 'fill' ? [part.outline, part.inner].filter(Boolean).join(' ') : part[key];
  if (!d) return null;
  const made = new Path2D(d);
  cached.set(key, made);
  return made;
}

interface Props {
  arranged: Arranged | null;
  view: View;
  units: Units;
  tool: Tool;
  missing: string;
  highlight: Arranged['issues'][number]['at'] | null;
  visible: Visible;
  pitch: number;
  onView(view: View, byUser: boolean): void;
  onSize(size: { w: number; h: number }): void;
  onCursor(at: { x: number; y: number } | null): void;
  onDrawn(): void;
  onFit(): void;
}

function drawRulers(top: HTMLCanvasElement, left: HTMLCanvasElement, view: View, units: Units) {
  const dpr = window.devicePixelRatio || 1;
  const step = rulerStep(view.z, units);
  for (const [canvas, horizontal] of [[top, true], [left, false]] as const) {
    const ctx = canvas.getContext('2d');
    if (!ctx) continue;
    const length = horizontal ? canvas.clientWidth : canvas.clientHeight;
    canvas.width = Math.round(canvas.clientWidth * dpr);
    canvas.height = Math.round(canvas.clientHeight * dpr);
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    ctx.fillStyle = '#f3f1ec';
    ctx.fillRect(0, 0, canvas.clientWidth, canvas.clientHeight);
    ctx.strokeStyle = '#8a8f98';
    ctx.fillStyle = '#5b616b';
    ctx.font = '10px Inter, Cantarell, sans-serif';
    ctx.lineWidth = 1;
    const origin = horizontal ? view.tx : view.ty;
    ctx.beginPath();
    for (const tick of rulerTicks(view.z, origin, 0, length, step)) {
      const p = Math.round(tick.px) + 0.5;
      const size = tick.major ? RULER : 6;
      if (horizontal) {
        ctx.moveTo(p, RULER);
        ctx.lineTo(p, RULER - size);
      } else {
        ctx.moveTo(RULER, p);
        ctx.lineTo(RULER - size, p);
      }
      if (tick.major) {
        const value = units === 'in' ? +(tick.mm / 25.4).toFixed(4) : Math.round(tick.mm);
        if (horizontal) ctx.fillText(String(value), p + 3, 10);
        else {
          ctx.save();
          ctx.translate(10, p - 3);
          ctx.rotate(-Math.PI / 2);
          ctx.fillText(String(value), 0, 0);
          ctx.restore();
        }
      }
    }
    ctx.stroke();
  }
}

function drawLayout(canvas: HTMLCanvasElement, props: Props, onPictureLoaded: () => void) {
  const { arranged, view, highlight, visible } = props;
  const dpr = window.devicePixelRatio || 1;
  const ctx = canvas.getContext('2d');
  if (!ctx) return;
  const w = canvas.clientWidth;
  const h = canvas.clientHeight;
  if (canvas.width !== Math.round(w * dpr) || canvas.height !== Math.round(h * dpr)) {
    canvas.width = Math.round(w * dpr);
    canvas.height = Math.round(h * dpr);
  }
  ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
  ctx.fillStyle = '#e9e6df';
  ctx.fillRect(0, 0, w, h);
  if (!arranged) return;
  const { placed } = arrangeSheets(arranged.sheets, { w, h });
  const z = view.z;
  ctx.font = '600 12px Inter, Cantarell, sans-serif';
  placed.forEach((sheet, index) => {
    const sx = view.tx + sheet.x * z;
    const sy = view.ty + sheet.y * z;
    ctx.save();
    ctx.shadowColor = 'rgba(30, 35, 45, 0.18)';
    ctx.shadowBlur = 10;
    ctx.shadowOffsetY = 2;
    ctx.fillStyle = '#fdfcf9';
    ctx.fillRect(sx, sy, sheet.w * z, sheet.h * z);
    ctx.restore();
    if (z * 10 >= 6) {
      ctx.beginPath();
      for (let gx = 10; gx < sheet.w; gx += 10) {
        ctx.moveTo(Math.round(sx + gx * z) + 0.5, sy);
        ctx.lineTo(Math.round(sx + gx * z) + 0.5, sy + sheet.h * z);
      }
      for (let gy = 10; gy < sheet.h; gy += 10) {
        ctx.moveTo(sx, Math.round(sy + gy * z) + 0.5);
        ctx.lineTo(sx + sheet.w * z, Math.round(sy + gy * z) + 0.5);
      }
      ctx.strokeStyle = 'rgba(60, 70, 85, 0.07)';
      ctx.lineWidth = 1;
      ctx.stroke();
    }
    ctx.strokeStyle = '#b9b4a9';
    ctx.strokeRect(sx + 0.5, sy + 0.5, sheet.w * z - 1, sheet.h * z - 1);
    const info = arranged.sheets[index];
    ctx.fillStyle = info.warn ? '#b7791f' : '#5b616b';
    ctx.fillText(info.label, sx, sy - 8);
  });
  const slits = slitStroke(props.pitch, z);
  for (const item of arranged.items) {
    const sheet = placed[item.sheet] ?? placed[0];
    const part = arranged.parts[item.part];
    if (!sheet || !part) continue;
    const x = view.tx + (sheet.x + item.x) * z;
    const y = view.ty + (sheet.y + item.y) * z;
    ctx.save();
    ctx.setTransform(dpr * z, 0, 0, dpr * z, dpr * x, dpr * y);
    const fill = visible.outline ? shapeOf(part, 'fill') : null;
    if (fill) {
      ctx.fillStyle = 'rgba(196, 150, 92, 0.13)';
      ctx.fill(fill, 'evenodd');
    }
    for (const picture of part.images ?? []) drawPicture(ctx, picture, onPictureLoaded);
    for (const layer of DRAW_ORDER) {
      const shape = visible[layer] ? shapeOf(part, layer) : null;
      if (!shape) continue;
      const style = LAYER_STYLE[layer];
      const width = layer === 'cuts' ? slits.width : style.width;
      ctx.globalAlpha = layer === 'cuts' ? slits.alpha : layer === 'engrave' ? 0.72 : 1;
      if (layer === 'engrave') {
        ctx.fillStyle = style.color;
        ctx.fill(shape, 'evenodd');
      } else {
        ctx.strokeStyle = style.color;
        ctx.lineWidth = width / z;
        ctx.setLineDash(style.dash ? style.dash.map((d) => d / z) : []);
        ctx.stroke(shape);
      }
    }
    ctx.restore();
    if (visible.names) drawPartLabel(ctx, part, x, y, z);
  }
  if (highlight) {
    const sheet = placed[highlight.sheet] ?? placed[0];
    if (sheet) {
      ctx.strokeStyle = '#d9480f';
      ctx.lineWidth = 2;
      ctx.setLineDash([6, 4]);
      ctx.strokeRect(view.tx + (sheet.x + highlight.x) * z - 4, view.ty + (sheet.y + highlight.y) * z - 4,
        highlight.w * z + 8, highlight.h * z + 8);
      ctx.setLineDash([]);
    }
  }
}

// Decoded pictures by their data address; one that is still loading is drawn when it arrives.
const pictureCache = new Map<string, HTMLImageElement>();
const PICTURE_OPACITY = 0.85;

function drawPicture(ctx: CanvasRenderingContext2D, picture: DrawnPicture, onLoaded: () => void) {
  let image = pictureCache.get(picture.href);
  if (!image) {
    image = new Image();
    image.onload = onLoaded;
    image.src = picture.href;
    pictureCache.set(picture.href, image);
  }
  if (!image.complete || image.naturalWidth === 0 || picture.w <= 0 || picture.h <= 0) return;
  ctx.save();
  if (picture.clip && picture.clip.length > 2) {
    const clip = new Path2D();
    picture.clip.forEach(([x, y], i) => (i === 0 ? clip.moveTo(x, y) : clip.lineTo(x, y)));
    clip.closePath();
    ctx.clip(clip, 'evenodd');
  }
  ctx.globalAlpha = PICTURE_OPACITY;
  if (picture.flip) {
    ctx.translate(picture.x + picture.w, picture.y);
    ctx.scale(-1, 1);
    ctx.drawImage(image, 0, 0, picture.w, picture.h);
  } else ctx.drawImage(image, picture.x, picture.y, picture.w, picture.h);
  ctx.restore();
}

// A part's name at the middle of its box, semi-bold, sized with the zoom and left out when too small to read.
function drawPartLabel(ctx: CanvasRenderingContext2D, part: DrawnPart, x: number, y: number, z: number) {
  const size = Math.min(13, 3.5 * z);
  if (!part.name || size < 6.5) return;
  const [x0, y0, x1, y1] = part.box;
  ctx.save();
  ctx.font = `600 ${size}px Inter, Cantarell, sans-serif`;
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.fillStyle = 'rgba(77, 85, 98, 0.75)';
  ctx.fillText(part.name, x + ((x0 + x1) / 2) * z, y + ((y0 + y1) / 2) * z);
  ctx.restore();
}

export function LayoutCanvas(props: Props) {
  const host = useRef<HTMLDivElement>(null);
  const canvas = useRef<HTMLCanvasElement>(null);
  const top = useRef<HTMLCanvasElement>(null);
  const left = useRef<HTMLCanvasElement>(null);
  const drag = useRef<{ x: number; y: number; tx: number; ty: number; moved: boolean } | null>(null);
  const [spaceHeld, setSpaceHeld] = useState(false);
  const [picturesLoaded, setPicturesLoaded] = useState(0);
  const pointers = useRef(new Map<number, Point>());
  const latest = useRef(props);
  latest.current = props;
  // Several pointer moves may arrive before the next render: each builds on the view the last one set.
  const changeView = (next: View) => {
    latest.current = { ...latest.current, view: next };
    latest.current.onView(next, true);
  };

  useEffect(() => {
    const element = host.current!;
    // A size reported after the canvas left the page (the 3D tab replaced it) is dropped.
    const observer = new ResizeObserver(() => {
      const shown = canvas.current;
      if (shown) latest.current.onSize({ w: shown.clientWidth, h: shown.clientHeight });
    });
    observer.observe(element);
    const down = (e: KeyboardEvent) => e.code === 'Space' && !(e.target instanceof HTMLInputElement) && setSpaceHeld(true);
    const up = (e: KeyboardEvent) => e.code === 'Space' && setSpaceHeld(false);
    window.addEventListener('keydown', down);
    window.addEventListener('keyup', up);
    return () => {
      observer.disconnect();
      window.removeEventListener('keydown', down);
      window.removeEventListener('keyup', up);
    };
  }, []);

  const shown = Object.values(props.visible).join();
  useEffect(() => {
    drawLayout(canvas.current!, props, () => setPicturesLoaded((n) => n + 1));
    drawRulers(top.current!, left.current!, props.view, props.units);
    props.onDrawn();
  }, [props.arranged, props.view, props.units, props.highlight, shown, props.pitch, picturesLoaded]);

  const local = (e: { clientX: number; clientY: number }) => {
    const box = canvas.current!.getBoundingClientRect();
    return { x: e.clientX - box.left, y: e.clientY - box.top };
  };

  const onWheel = (e: WheelEvent) => {
    e.preventDefault();
    const { view } = latest.current;
    const p = local(e);
    if (e.ctrlKey || e.metaKey || (!e.shiftKey && Math.abs(e.deltaX) < 1))
      latest.current.onView(zoomAt(view, Math.exp(-e.deltaY * 0.0015), p.x, p.y), true);
    else latest.current.onView({ ...view, tx: view.tx - e.deltaX, ty: view.ty - e.deltaY }, true);
  };

  // A trackpad pinch arrives as WebKit's gesture events: zoom by the ratio of successive scales about
  // the gesture's centre.
  const lastScale = useRef(1);
  const onGesture = (e: Event) => {
    e.preventDefault();
    const gesture = e as Event & { scale: number; clientX: number; clientY: number };
    if (e.type === 'gesturestart') lastScale.current = 1;
    else if (gesture.scale > 0) {
      const p = local(gesture);
      changeView(zoomAt(latest.current.view, gesture.scale / lastScale.current, p.x, p.y));
      lastScale.current = gesture.scale;
    }
  };

  useEffect(() => {
    const element = canvas.current!;
    element.addEventListener('wheel', onWheel, { passive: false });
    element.addEventListener('gesturestart', onGesture);
    element.addEventListener('gesturechange', onGesture);
    return () => {
      element.removeEventListener('wheel', onWheel);
      element.removeEventListener('gesturestart', onGesture);
      element.removeEventListener('gesturechange', onGesture);
    };
  }, []);

  const panning = props.tool === 'hand' || spaceHeld;
  return (
    <div class="canvas-host" ref={host}>
      <canvas class="ruler ruler-top" ref={top} />
      <canvas class="ruler ruler-left" ref={left} />
      <div class="ruler-corner">{props.units === 'in' ? 'in' : 'mm'}</div>
      <canvas
        class={`layout ${panning ? 'tool-hand' : 'tool-zoom'}`}
        ref={canvas}
        data-testid="layout-canvas"
        onPointerDown={(e) => {
          (e.target as HTMLElement).setPointerCapture(e.pointerId);
          pointers.current.set(e.pointerId, local(e));
          const { view } = latest.current;
          // A second finger ends the one-finger drag: no tap, no click zoom.
          drag.current = pointers.current.size === 1 ? { ...local(e), tx: view.tx, ty: view.ty, moved: false } : null;
        }}
        onPointerMove={(e) => {
          const p = local(e);
          const { view } = latest.current;
          props.onCursor({ x: (p.x - view.tx) / view.z, y: (p.y - view.ty) / view.z });
          const before = pointers.current.get(e.pointerId);
          if (before && pointers.current.size === 2) {
            const [a0, b0] = [...pointers.current.values()];
            pointers.current.set(e.pointerId, p);
            const [a1, b1] = [...pointers.current.values()];
            changeView(pinchView(view, a0, b0, a1, b1));
            return;
          }
          if (before) pointers.current.set(e.pointerId, p);
          const start = drag.current;
          if (!start) return;
          if (Math.hypot(p.x - start.x, p.y - start.y) > 4) start.moved = true;
          if (start.moved && panning) changeView({ ...view, tx: start.tx + p.x - start.x, ty: start.ty + p.y - start.y });
        }}
        onPointerUp={(e) => {
          const start = drag.current;
          drag.current = null;
          pointers.current.delete(e.pointerId);
          const remaining = [...pointers.current.values()];
          if (remaining.length === 1) {
            // The finger left on the screen goes on panning from where it is.
            const { view } = latest.current;
            drag.current = { ...remaining[0], tx: view.tx, ty: view.ty, moved: true };
          }
          if (!start || start.moved || panning) return;
          const p = local(e);
          changeView(zoomAt(latest.current.view, e.altKey ? 1 / 1.6 : 1.6, p.x, p.y));
        }}
        onPointerCancel={(e) => {
          pointers.current.delete(e.pointerId);
          drag.current = null;
        }}
        onPointerLeave={() => props.onCursor(null)}
      />
      {props.missing ? <div class="canvas-note" data-testid="engine-missing">{props.missing}</div> : null}
      {props.arranged?.error ? <div class="canvas-note canvas-error" role="alert">{props.arranged.error}</div> : null}
      <div class="hud" role="toolbar" aria-label="Zoom">
        <button type="button" title="Zoom out" aria-label="Zoom out" onClick={() => zoomCenter(props, 0.8)}>−</button>
        <button type="button" class="hud-zoom" title="Actual size" data-testid="zoom-label"
          onClick={() => zoomCenter(props, ACTUAL_SIZE / props.view.z)}>{zoomLabel(props.view.z)}</button>
        <button type="button" title="Zoom in" aria-label="Zoom in" onClick={() => zoomCenter(props, 1.25)}>+</button>
        <span class="hud-sep" />
        <button type="button" onClick={props.onFit}>Fit sheet</button>
      </div>
    </div>
  );
}

function zoomCenter(props: Props, factor: number) {
  const element = document.querySelector<HTMLCanvasElement>('canvas.layout');
  const w = element?.clientWidth ?? 800;
  const h = element?.clientHeight ?? 600;
  props.onView(zoomAt(props.view, factor, w / 2, h / 2), true);
}

export const cursorText = (at: { x: number; y: number } | null, units: Units): string =>
  at ? `X ${formatLength(at.x, units, true)}  Y ${formatLength(at.y, units, true)}` : 'X —  Y —';
