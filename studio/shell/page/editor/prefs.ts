// The editor preferences as the engine normalised them ("corvane-prefs" under `editor`), and what the
// page makes of them: how motion, interface size and the 3D view follow.
import { type Units } from '../format';

export type UiSize = 'compact' | 'normal' | 'large';
export type IdleTurn = 'on' | 'off' | 'auto';

export interface EditorPrefs {
  decimals: 0 | 1 | 2;
  dims3d: boolean;
  quad: boolean;
  shade: 'shaded' | 'edges';
  autosave: boolean;
  confirmReset: boolean;
  keepSetup: boolean;
  uiSize: UiSize;
  reduceMotion: boolean;
  dockW: number;
  dockCollapsed: boolean;
  idleTurn: IdleTurn;
  view: 'sheets' | '3d';
}

// The engine's defaults, used until its record arrives and by "Reset these settings".
export const DEFAULT_EDITOR_PREFS: EditorPrefs = {
  decimals: 1, dims3d: true, quad: true, shade: 'shaded', autosave: true, confirmReset: true, keepSetup: false,
  uiSize: 'normal', reduceMotion: false, dockW: 0, dockCollapsed: false, idleTurn: 'auto', view: 'sheets',
};

// The window event that announces saved editor preferences; the shell re-reads them on it.
export const EDITOR_PREFS_EVENT = 'corvane-editor-prefs';

// Motion is reduced when the maker asked for it in either settings screen or the system asks for it.
export const motionReduced = (asked: boolean, systemReduces: boolean): boolean => asked || systemReduces;

export function systemReducesMotion(): boolean {
  return typeof window !== 'undefined' && window.matchMedia?.('(prefers-reduced-motion: reduce)').matches === true;
}

// The 3D view turns by itself only when idle turning is not off and motion is not reduced.
export const turnsWhenIdle = (idleTurn: IdleTurn, reduced: boolean): boolean => idleTurn !== 'off' && !reduced;

const UI_SIZE_SCALE: Record<UiSize, number> = { compact: 0.9, normal: 1, large: 1.15 };

// The root font size in per cent: the shell's zoom scaled by the editor's interface size.
export const rootFontSize = (uiZoom: number, uiSize: UiSize): number => Math.round(uiZoom * UI_SIZE_SCALE[uiSize] * 10) / 10;

// The overall size of what the 3D view shows, "W × D × H" in the display unit with the chosen decimals.
export function overallSize(size: { x: number; y: number; z: number }, decimals: number, units: Units): string {
  const shown = (mm: number) => (units === 'in' ? mm / 25.4 : mm).toFixed(decimals);
  return `${shown(size.x)} × ${shown(size.y)} × ${shown(size.z)} ${units === 'in' ? 'in' : 'mm'}`;
}
