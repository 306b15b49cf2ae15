// The settings dock beside the stage: the design's name, the preset and idea buttons, the panels of
// fields with the section's own pieces at their tops, the estimate, and the handle that resizes it.
import { useMemo } from 'preact/hooks';
import { Dock } from './dock';
import { useFonts } from './fonts';
import type { KitProps, SectionKit } from './kit';
import { randomiseLabel } from './locks';
import type { EditorPrefs } from './prefs';
import type { ProjectFile } from './project';
import { EstimatePanel } from './section';

const DOCK_MIN = 280;
const DOCK_MAX = 560;
const DOCK_WIDTH = 320;

interface Props extends KitProps {
  file: ProjectFile;
  presetCount: number;
  onResetAll(): void;
  kit: SectionKit;
}

export function EditorDock(props: Props) {
  const { file, presetCount, onResetAll, kit, ...kitProps } = props;
  const { bridge, engine, toaster, params, design, settings, steps, locks, show } = kitProps;
  const { prefs, units, savePrefs } = settings;
  const { arranged } = design.layout;
  const { panels, choices } = design.catalogue;
  const onError = (text: string) => toaster.show(text, 'err');
  const dockStyle = useMemo(() => (prefs.dockW ? { width: `${prefs.dockW}px` } : {}), [prefs.dockW]);
  const { fonts, tools: fontTools } = useFonts(bridge, panels, toaster);
  return (
    <aside class="dock" style={dockStyle} aria-label="Settings">
      <div class="dock-head">
        <div class="dock-title">
          <a class="section-name" href="#/products" title="Choose another product" data-testid="open-products">{engine.title}</a>
          <span class="file-name" data-testid="file-name">{file.dirty ? '• ' : ''}{file.name ?? (String(params.name ?? '') || 'Untitled')}</span>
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
        {kit.ideas(kitProps)}
        <button type="button" disabled={steps.busy} onClick={steps.randomise} title={RANDOMISE_TITLE[engine.noun] ?? RANDOMISE_TITLE.design}
          data-testid="randomise">{randomiseLabel(locks.locked.length, engine.noun)}</button>
      </div>
      <Dock panels={panels} params={params} units={units} form={arranged?.form} onChange={design.onField} onResetPanel={steps.resetPanel} locks={locks}
        fonts={fonts} fontTools={fontTools} defaults={design.catalogue.defaults} top={kit.tops(kitProps)} />
      {kit.after(kitProps)}
      <EstimatePanel bridge={bridge} engine={engine} params={params} arranged={arranged} machines={choices?.machines ?? []} units={units} onError={onError} />
      <DockResize width={prefs.dockW} onWidth={(dockW) => savePrefs({ dockW })} />
    </aside>
  );
}

const RANDOMISE_TITLE: Record<string, string> = {
  box: 'A whole new box idea: tissue box, money box, lantern, planter and more. Your material and sheet stay. Ctrl+Z undoes it.',
  design: 'A new random design from this generator. Your material, sheet and locked settings stay. Ctrl+Z undoes it.',
};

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
