// The editor shell around one section: dock, pickers, canvas, 3D tab, checks, status bar, export row,
// history, autosave and project files. Everything about the design itself comes from the section's
// engine; each change reaches it in one request that answers the new record and its layout.
import { useRef, useState } from 'preact/hooks';
import type { Bridge } from '../bridge';
import { useUserMaterials } from './materials';
import { bridgeStore, type RecordStore } from '../storage';
import type { Toaster } from '../toasts';
import { useAutosave } from './autosave';
import { LayoutCanvas, visibleLayers } from './canvas';
import { useCanvasView, useViewer3d } from './canvas_state';
import { Checks } from './checks';
import { useDesign } from './design';
import { EditorDialog, type Dialog } from './dialogs';
import { EditorDock } from './editor_dock';
import type { Issue, Params, SectionEngine } from './engine';
import { useExporting } from './exporting';
import type { KitProps, SectionKit } from './kit';
import { useFavourites, useFieldLocks, useMyPresets } from './local_records';
import { previewSvg } from './preview';
import { CopyYourFile } from './copy_file';
import { ImportedDrawingDialog, useDrawingImport } from './drawing';
import { useProjectFile } from './project';
import { useEditorSettings } from './settings';
import { useShortcuts } from './shortcuts';
import { StageBar, StatusBar } from './stage';
import { useSteps } from './steps';

export interface EditorHandle {
  // A stored record (a favourite's) made whole by the engine and opened as one step.
  applyRecord(params: Params, toast: string): void;
  save(asNew: boolean): void;
  open(): void;
  openBytes(name: string, path: string | null, bytes: Uint8Array): Promise<void>;
  preview(): string;
}

interface Props {
  bridge: Bridge;
  engine: SectionEngine;
  toaster: Toaster;
  kit: SectionKit;
  // The editor on screen; one kept in the background answers no shortcuts.
  active?: boolean;
  onTitle(title: string): void;
  handle(handle: EditorHandle | null): void;
}

export function Editor({ bridge, engine, kit, toaster, active = true, onTitle, handle }: Props) {
  const store = useRef<RecordStore>(bridgeStore(bridge)).current;
  const [dialog, setDialog] = useState<Dialog>(null);
  const [highlight, setHighlight] = useState<Issue['at'] | null>(null);
  const settings = useEditorSettings(bridge, toaster);
  const { prefs, units } = settings;
  const presets = useMyPresets(store, engine, toaster);
  const design = useDesign(bridge, engine, toaster, settings);
  const { params } = design;
  const { arranged } = design.layout;
  const exporting = useExporting(bridge, engine, toaster, store, design.settled, () => setDialog('first-export'));
  const saveStatus = useAutosave(bridge, engine, toaster, params, units, prefs.autosave);
  const canvas = useCanvasView(arranged);
  const viewerHost = useViewer3d(prefs, units, arranged);
  const favourites = useFavourites(store, toaster);
  const locks = useFieldLocks(store, engine, toaster, design.catalogue.choices?.lockable ?? []);
  const myMaterials = useUserMaterials(bridge);
  const steps = useSteps(engine, toaster, design, locks.locked);
  const drawings = useDrawingImport(bridge, toaster);
  const file = useProjectFile(engine, toaster, design, () => arranged?.fileName ?? engine.baseName(params ?? {}), onTitle, active, drawings.take);

  handle({
    applyRecord: (stored, toast) => design.startFrom(stored, toast, 'That design could not be read.'),
    save: file.save, open: file.open, openBytes: file.openBytes, preview: () => previewSvg(arranged),
  });
  useShortcuts({
    undo: design.undo, redo: design.redo, save: file.save, open: file.open, exportSvg: () => exporting.exportFile(),
    moreFormats: () => setDialog('export'), shortcuts: () => setDialog('shortcuts'), closeDialog: () => setDialog(null), canvas,
  }, active);

  if (!params) return <div class="editor-loading">Opening the editor…</div>;
  const resetAll = () => {
    steps.resetAll();
    setDialog(null);
  };
  const checks = <Checks issues={arranged?.issues ?? []} missing={engine.missing} steps={steps} onShow={setHighlight} />;
  const kitProps: KitProps = {
    bridge, engine, toaster, params, design, settings, steps, locks, checks, show: setDialog, material: myMaterials.find((m) => m.id === params.material),
  };
  return (
    <div class={`editor ${prefs.dockCollapsed ? 'dock-collapsed' : ''}`}>
      <EditorDock {...kitProps} file={file} presetCount={presets.presets.length} onResetAll={resetAll} kit={kit} />
      {prefs.dockCollapsed ? (
        <button type="button" class="dock-expand" title="Expand settings" aria-label="Expand settings"
          onClick={() => settings.savePrefs({ dockCollapsed: false })}>⟩</button>
      ) : null}
      <div class="stage">
        <StageBar settings={settings} canvas={canvas} design={design} file={file} exporting={exporting} show={setDialog} />
        {kit.rails(kitProps)}
        {prefs.view === '3d' ? (
          <div class="viewer3d" ref={viewerHost} data-testid="viewer3d" />
        ) : (
          <LayoutCanvas arranged={arranged} view={canvas.view} units={units} tool={canvas.tool} missing={engine.missing} highlight={highlight}
            visible={visibleLayers(params.layers)} pitch={typeof params.pitch === 'number' ? params.pitch : 0}
            onView={canvas.onView} onSize={canvas.onSize} onCursor={canvas.setCursor} onDrawn={design.onDrawn} onFit={canvas.fit} />
        )}
        <StatusBar canvas={canvas} arranged={arranged} units={units} saveStatus={saveStatus} fileStatus={file.status} />
      </div>
      {dialog ? (
        <EditorDialog dialog={dialog} show={setDialog} bridge={bridge} engine={engine} toaster={toaster} design={design} params={params}
          settings={settings} presets={presets} favourites={favourites} exporting={exporting} onResetAll={resetAll} />
      ) : null}
      {file.toCopy ? <CopyYourFile file={file.toCopy} onClose={file.copied} /> : null}
      {drawings.shown ? <ImportedDrawingDialog drawing={drawings.shown} toaster={toaster} onClose={drawings.close} /> : null}
      {exporting.toCopy ? <CopyYourFile file={exporting.toCopy} onClose={exporting.copied} /> : null}
    </div>
  );
}
