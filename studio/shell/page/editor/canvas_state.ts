// What the stage shows: the sheets view (zoom, pan, tool, cursor) and the 3D view. The sheets view fits
// the sheets until the user zooms or pans.
import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import type { Units } from '../format';
import type { Tool } from './canvas';
import type { Arranged } from './engine';
import { motionReduced, systemReducesMotion, turnsWhenIdle, type EditorPrefs } from './prefs';
import { ACTUAL_SIZE, arrangeSheets, fitView, INITIAL_VIEW, zoomAt, type View } from './view';
import { createViewer, type Viewer } from './viewer3d';

type Size = { w: number; h: number };

export interface CanvasView {
  view: View;
  tool: Tool;
  cursor: { x: number; y: number } | null;
  setTool(tool: Tool): void;
  setCursor(at: { x: number; y: number } | null): void;
  onView(next: View, byUser: boolean): void;
  onSize(size: Size): void;
  fit(): void;
  // Zooms about the middle of the canvas by this factor.
  zoomBy(factor: number): void;
  actualSize(): void;
}

export function useCanvasView(arranged: Arranged | null): CanvasView {
  const [view, setView] = useState<View>(INITIAL_VIEW);
  const [tool, setTool] = useState<Tool>('hand');
  const [cursor, setCursor] = useState<{ x: number; y: number } | null>(null);
  const userMoved = useRef(false);
  const canvasSize = useRef<Size>({ w: 1000, h: 700 });

  const fitTo = useCallback((answer: Arranged | null = arranged) => {
    if (!answer || answer.sheets.length === 0) return;
    const { area } = arrangeSheets(answer.sheets, canvasSize.current);
    userMoved.current = false;
    setView(fitView(area, canvasSize.current));
  }, [arranged]);
  useEffect(() => {
    if (!userMoved.current) fitTo(arranged);
  }, [arranged?.sheets.map((s) => `${s.w}x${s.h}`).join(',')]);

  const onView = useCallback((next: View, byUser: boolean) => {
    if (byUser) userMoved.current = true;
    setView(next);
  }, []);
  const onSize = (size: Size) => {
    canvasSize.current = size;
    if (!userMoved.current) fitTo();
  };
  const zoomBy = (factor: number) => onView(zoomAt(view, factor, canvasSize.current.w / 2, canvasSize.current.h / 2), true);
  return {
    view, tool, cursor, setTool, setCursor, onView, onSize, fit: () => fitTo(), zoomBy, actualSize: () => zoomBy(ACTUAL_SIZE / view.z),
  };
}

// The 3D view, made when its tab opens; answers the element to show it in.
export function useViewer3d(prefs: EditorPrefs, units: Units, arranged: Arranged | null) {
  const viewer = useRef<Viewer | null>(null);
  const host = useRef<HTMLDivElement>(null);
  const options = {
    quad: prefs.quad, edges: prefs.shade === 'edges', dims: prefs.dims3d, decimals: prefs.decimals, units,
    turnWhenIdle: turnsWhenIdle(prefs.idleTurn, motionReduced(prefs.reduceMotion, systemReducesMotion())),
  };
  useEffect(() => {
    if (prefs.view !== '3d' || !host.current) return undefined;
    viewer.current = createViewer(host.current, options);
    viewer.current.show(arranged);
    return () => {
      viewer.current?.dispose();
      viewer.current = null;
    };
  }, [prefs.view]);
  useEffect(() => viewer.current?.show(arranged), [arranged]);
  useEffect(() => viewer.current?.setOptions(options), Object.values(options));
  return host;
}
