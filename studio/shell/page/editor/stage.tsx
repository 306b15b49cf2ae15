// The bar above the stage (view tabs, tools, undo and redo, settings, units, save, open and export)
// and the status bar under it.
import type { Units } from '../format';
import { usedSummary } from '../hingebox/arranged';
import { cursorText } from './canvas';
import type { CanvasView } from './canvas_state';
import type { Design } from './design';
import type { Dialog } from './dialogs';
import type { Arranged } from './engine';
import type { Exporting } from './exporting';
import type { ProjectFile } from './project';
import type { EditorSettings } from './settings';
import { zoomLabel } from './view';

export function StageBar({ settings, canvas, design, file, exporting, show }: {
  settings: EditorSettings; canvas: CanvasView; design: Design; file: ProjectFile; exporting: Exporting; show(dialog: Dialog): void;
}) {
  const { prefs, units, savePrefs, changeUnits } = settings;
  const { tool, setTool } = canvas;
  return (
    <div class="stage-bar">
      <div class="tabs" role="tablist">
        <button type="button" role="tab" aria-selected={prefs.view === 'sheets'} onClick={() => savePrefs({ view: 'sheets' })}>Sheets</button>
        <button type="button" role="tab" aria-selected={prefs.view === '3d'} onClick={() => savePrefs({ view: '3d' })}>3D</button>
      </div>
      <div class="tools" role="group" aria-label="Tools">
        <button type="button" aria-pressed={tool === 'hand'} title="Hand (H)" onClick={() => setTool('hand')}>Hand</button>
        <button type="button" aria-pressed={tool === 'zoom'} title="Zoom (Z)" onClick={() => setTool('zoom')}>Zoom</button>
      </div>
      <div class="history-buttons">
        <button type="button" disabled={!design.canUndo} onClick={design.undo} title="Undo (Ctrl+Z)" aria-label="Undo">↶</button>
        <button type="button" disabled={!design.canRedo} onClick={design.redo} title="Redo (Ctrl+Shift+Z)" aria-label="Redo">↷</button>
      </div>
      <button type="button" class="icon-button" title="Editor settings" aria-label="Editor settings" onClick={() => show('settings')}>⚙</button>
      <div class="units" role="group" aria-label="Units">
        <button type="button" aria-pressed={units === 'mm'} onClick={() => changeUnits('mm')}>mm</button>
        <button type="button" aria-pressed={units === 'in'} onClick={() => changeUnits('in')}>inch</button>
      </div>
      <div class="export-row">
        <button type="button" onClick={() => file.save(false)} title="Save project (Ctrl+S)">Save</button>
        <button type="button" onClick={() => file.save(true)}>Save as…</button>
        <button type="button" onClick={() => file.open()} title="Open (Ctrl+O)">Open…</button>
        <button type="button" onClick={() => file.importPick()} title="Take the settings of a project file, or bring in a drawing or picture">Import…</button>
        <button type="button" onClick={() => show('share')} title="Send this design as a share code">Share…</button>
        <button type="button" class="primary" data-testid="export-svg" onClick={() => exporting.exportFile()} title="Export SVG (Ctrl+E)">Export SVG</button>
        <button type="button" onClick={() => show('export')} title="More formats (Ctrl+Shift+E)">More…</button>
      </div>
    </div>
  );
}

// The save status is the open file's while there is one, else the autosave's.
export function StatusBar({ canvas, arranged, units, saveStatus, fileStatus }: {
  canvas: CanvasView; arranged: Arranged | null; units: Units; saveStatus: string; fileStatus: string;
}) {
  return (
    <footer class="status-bar" data-testid="status-bar">
      <span>{cursorText(canvas.cursor, units)}</span>
      <span>Zoom {zoomLabel(canvas.view.z)}</span>
      <span>{arranged ? usedSummary(arranged, units) : ''}</span>
      {arranged?.fit ? <span>{arranged.fit}</span> : null}
      <span class="grow" />
      <span data-testid="save-status">{fileStatus || saveStatus}</span>
    </footer>
  );
}
