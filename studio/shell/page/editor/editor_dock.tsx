// The settings dock beside the stage: the design's name, the preset and idea buttons, the panels of
// fields with the section's own pieces at their tops, the estimate, and the handle that resizes it.
import type { ComponentChildren } from 'preact';
import { useMemo } from 'preact/hooks';
import type { Bridge } from '../bridge';
import { BendPanel, DecorationPanel, HingeTools, LayerTable, MaterialPicker } from '../hingebox/tools';
import type { Toaster } from '../toasts';
import type { Design } from './design';
import type { Dialog } from './dialogs';
import { Dock, type FieldLocks } from './dock';
import type { Params, SectionEngine } from './engine';
import { randomiseLabel } from './locks';
import type { UserMaterial } from './materials';
import type { EditorPrefs } from './prefs';
import type { ProjectFile } from './project';
import { EstimatePanel, SizePicker } from './section';
import type { EditorSettings } from './settings';
import { SheetControls } from './sheet';
import type { Steps } from './steps';

const DOCK_MIN = 280;
const DOCK_MAX = 560;
const DOCK_WIDTH = 320;

interface Props {
  bridge: Bridge;
  engine: SectionEngine;
  toaster: Toaster;
  params: Params;
  design: Design;
  settings: EditorSettings;
  steps: Steps;
  locks: FieldLocks;
  file: ProjectFile;
  presetCount: number;
  // The user material the record names, for the bend panel's estimate note.
  material: UserMaterial | undefined;
  checks: ComponentChildren;
  show(dialog: Dialog): void;
  onResetAll(): void;
}

export function EditorDock({ bridge, engine, toaster, params, design, settings, steps, locks, file, presetCount, material, checks, show, onResetAll }: Props) {
  const { prefs, units, savePrefs } = settings;
  const { arranged } = design.layout;
  const { panels, choices, sizes } = design.catalogue;
  const onField = design.onField;
  const onError = (text: string) => toaster.show(text, 'err');
  const dockStyle = useMemo(() => (prefs.dockW ? { width: `${prefs.dockW}px` } : {}), [prefs.dockW]);
  return (
    <aside class="dock" style={dockStyle} aria-label="Settings">
      <div class="dock-head">
        <div class="dock-title">
          <span class="section-name">Hinge box</span>
          <span class="file-name" data-testid="file-name">{file.dirty ? '• ' : ''}{file.name ?? String(params.name ?? 'Untitled')}</span>
        </div>
        <button type="button" class="icon-button" title="Collapse settings" aria-label="Collapse settings"
          onClick={() => savePrefs({ dockCollapsed: true })}>⟨</button>
      </div>
      <div class="dock-actions">
        <button type="button" onClick={() => (prefs.confirmReset ? show('reset') : onResetAll())}>Reset all</button>
        <button type="button" onClick={() => show('preset')}>Save as preset</button>
        <button type="button" onClick={() => show('presets')}>My presets{presetCount ? ` (${presetCount})` : ''}</button>
      </div>
      <div class="dock-actions idea-actions">
        <button type="button" onClick={() => show('gallery')} data-testid="preset-gallery">Preset gallery</button>
        <button type="button" disabled={steps.busy} onClick={steps.randomise}
          title="A whole new box idea: tissue box, money box, lantern, planter and more. Your material and sheet stay. Ctrl+Z undoes it."
          data-testid="randomise">{randomiseLabel(locks.locked.length)}</button>
      </div>
      <Dock panels={panels} params={params} units={units} form={arranged?.form} onChange={onField} onResetPanel={steps.resetPanel} locks={locks}
        top={{
          dimensions: <SizePicker sizes={sizes} params={params} engine={engine} onPick={steps.applySize} />,
          material: <MaterialPicker bridge={bridge} params={params} choices={choices} onChange={onField} onError={onError} onManage={() => show('materials')} />,
          hinge: <HingeTools engine={engine} params={params} arranged={arranged} choices={choices} busy={steps.busy} onChange={onField} onStep={steps.hingeStep} />,
          bend: <BendPanel arranged={arranged} units={units} material={material}>{checks}</BendPanel>,
          decoration: <DecorationPanel params={params} onChange={onField} />,
          layers: <LayerTable params={params} choices={choices} onChange={onField} />,
          sheet: <SheetControls engine={engine} params={params} arranged={arranged} choices={choices} onChange={onField} onError={onError} />,
        }} />
      <EstimatePanel bridge={bridge} engine={engine} params={params} arranged={arranged} machines={choices?.machines ?? []} units={units} onError={onError} />
      <DockResize width={prefs.dockW} onWidth={(dockW) => savePrefs({ dockW })} />
    </aside>
  );
}

// The dock's edge: arrow keys widen or narrow it (Shift in small steps), Home and End go to the ends,
// a double click brings back the default width (0).
function DockResize({ width, onWidth }: { width: EditorPrefs['dockW']; onWidth(width: number): void }) {
  return (
    <div class="dock-resize" role="separator" aria-orientation="vertical" aria-valuemin={DOCK_MIN} aria-valuemax={DOCK_MAX}
      aria-valuenow={width || DOCK_WIDTH} tabIndex={0}
      onDblClick={() => onWidth(0)}
      onKeyDown={(e) => {
        const now = width || DOCK_WIDTH;
        const delta = e.shiftKey ? 1 : 16;
        const next = e.key === 'ArrowRight' ? now + delta : e.key === 'ArrowLeft' ? now - delta : e.key === 'Home' ? DOCK_MIN : e.key === 'End' ? DOCK_MAX : null;
        if (next !== null) onWidth(Math.min(DOCK_MAX, Math.max(DOCK_MIN, next)));
      }} />
  );
}
