// The editor shell around one section: dock, pickers, canvas, 3D tab, checks, status bar, export row,
// history, autosave and project files. Everything about the design itself comes from the section's
// engine; each change reaches it in one request that answers the new record and its layout.
import type { ComponentChildren } from 'preact';
import { useCallback, useEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { Bridge, CommandError } from '../bridge';
import { fileName, type Units } from '../format';
import { BendPanel, DecorationPanel, HingeTools, LayerTable, MaterialPicker, Rails, useUserMaterials } from '../hingebox/tools';
import { platform } from '../platform';
import { announceLocal, bridgeStore, FAVOURITES_KEY, readFavourites, readRecord, toggleFavourite, writeRecord, type Favourite, type RecordStore } from '../storage';
import type { Toaster } from '../toasts';
import { cursorText, LayoutCanvas, visibleLayers, type Tool } from './canvas';
import { Dock, type FieldChange, type FieldLocks } from './dock';
import type { Arranged, Choices, ExportRequest, Issue, PanelSpec, Params, SectionEngine, SectionPreset, StandardSize } from './engine';
import { ExportOptions, MachineSetting, vectorSwitches, type ExportSettings } from './export';
import { activeLocks, locksKey, randomiseLabel, readLocks, toggleLock } from './locks';
import { MyMaterials } from './materials';
import { DEFAULT_EDITOR_PREFS, EDITOR_PREFS_EVENT, motionReduced, systemReducesMotion, turnsWhenIdle, type EditorPrefs } from './prefs';
import { History } from './history';
import { makePreset, presetsKey, readPresets, renamePreset, savedMessage, withoutPreset, withPreset, type Preset } from './presets';
import { previewSvg, svgDataUrl } from './preview';
import { resetPanel as resetRecordPanel } from './record';
import { buildDelay, ChangeQueue, Latest, type QueuedChange } from './schedule';
import { EstimatePanel, groupBy, SizePicker } from './section';
import { SheetControls } from './sheet';
import { arrangeSheets, fitView, INITIAL_VIEW, type View, zoomAt, zoomLabel, ACTUAL_SIZE } from './view';
import { createViewer, type Viewer } from './viewer3d';

const FIRST_EXPORT_KEY = 'corvane-first-export-v1';
const AUTOSAVE_PAUSE = 300;
const KNOWN_GOOD_PAUSE = 2000;
const DOCK_MIN = 280;
const DOCK_MAX = 560;


type Dialog = null | 'reset' | 'preset' | 'presets' | 'gallery' | 'export' | 'first-export' | 'shortcuts' | 'settings' | 'materials' | { rename: Preset };

export interface EditorHandle {
  // A stored record (a favourite's) made whole by the engine and opened as one step.
  applyRecord(params: Params, toast: string): void;
  save(asNew: boolean): void;
  open(): void;
  openBytes(name: string, path: string, bytes: Uint8Array): Promise<void>;
  preview(): string;
}

interface Props {
  bridge: Bridge;
  engine: SectionEngine;
  toaster: Toaster;
  onTitle(title: string): void;
  handle(handle: EditorHandle | null): void;
}

const message = (failure: unknown, fallback: string) => (failure as CommandError)?.message || fallback;

export function Editor({ bridge, engine, toaster, onTitle, handle }: Props) {
  const history = useRef<History<Params> | null>(null);
  const [params, setParams] = useState<Params | null>(null);
  const [defaults, setDefaults] = useState<Params>({});
  const [panels, setPanels] = useState<PanelSpec[]>([]);
  const [units, setUnits] = useState<Units>('mm');
  const [arranged, setArranged] = useState<Arranged | null>(null);
  const [view, setView] = useState<View>(INITIAL_VIEW);
  const userMoved = useRef(false);
  const canvasSize = useRef({ w: 1000, h: 700 });
  const [tool, setTool] = useState<Tool>('hand');
  const [cursor, setCursor] = useState<{ x: number; y: number } | null>(null);
  const [saveStatus, setSaveStatus] = useState('');
  const [prefs, setPrefs] = useState<EditorPrefs>(DEFAULT_EDITOR_PREFS);
  const [preferredMachine, setPreferredMachine] = useState<string | undefined>(undefined);
  const [dialog, setDialog] = useState<Dialog>(null);
  const store = useRef<RecordStore>(bridgeStore(bridge)).current;
  const [presets, setPresets] = useState<Preset[]>([]);
  const firstExportSeen = useRef(true);
  // The export the first-export notice interrupted.
  const pendingExport = useRef<ExportRequest>({ format: 'svg' });
  const [file, setFile] = useState<{ name: string; savedText: string } | null>(null);
  const [highlight, setHighlight] = useState<Issue['at'] | null>(null);
  const builds = useRef(new Latest());
  // The layout an answer to a change brought along with its record, so that record is not arranged again.
  const prepared = useRef<{ params: Params; arranged: Arranged } | null>(null);
  const lastBuildMs = useRef(0);
  const [choices, setChoices] = useState<Choices | null>(null);
  const [sizes, setSizes] = useState<StandardSize[]>([]);
  const [gallery, setGallery] = useState<SectionPreset[]>([]);
  const [busy, setBusy] = useState(false);
  const changedAt = useRef(false);
  const viewer = useRef<Viewer | null>(null);
  const viewerHost = useRef<HTMLDivElement>(null);
  const storageWarned = useRef(false);

  // Start: the engine's defaults and panels, then the autosaved record when there is one.
  useEffect(() => {
    let alive = true;
    (async () => {
      try {
        readRecord(store, presetsKey(engine.product), []).then((stored) => alive && setPresets(readPresets(stored, [engine.product])));
        readRecord(store, FIRST_EXPORT_KEY, null).then((seen) => (firstExportSeen.current = seen !== null));
        const [base, panelList, stored, initialUnits, studioPrefs] = await Promise.all([
          engine.defaults(), engine.panels(),
          bridge.invoke<{ params: Params; units: string } | null>('autosave_restore', { key: engine.autosaveKey }).catch(() => null),
          bridge.invoke<string>('units_initial').catch(() => 'mm'),
          bridge.invoke<{ editor?: Partial<EditorPrefs>; machineId?: string }>('prefs_load').catch(() => ({ editor: {}, machineId: undefined })),
        ]);
        if (!alive) return;
        engine.sizes().then((list) => alive && setSizes(list), () => {});
        engine.choices().then((list) => alive && setChoices(list), () => {});
        engine.presets().then((list) => alive && setGallery(list), () => {});
        const start = stored ? await engine.merge(stored.params).catch(() => base) : base;
        history.current = new History(start);
        setDefaults(base);
        setPanels(panelList);
        setUnits(stored?.units === 'in' || (!stored && initialUnits === 'in') ? 'in' : 'mm');
        setPrefs((p) => ({ ...p, ...(studioPrefs.editor ?? {}) }));
        setPreferredMachine(studioPrefs.machineId);
        setParams(start);
      } catch (failure) {
        toaster.show(message(failure, 'The editor could not start.'), 'err');
      }
    })();
    return () => {
      alive = false;
    };
  }, [engine]);

  const apply = useCallback((next: Params, commit: boolean, mark = true) => {
    const h = history.current;
    if (!h) return;
    if (mark) performance.mark('field-change');
    changedAt.current = true;
    h.replace(next, commit);
    setParams(h.params);
  }, []);

  const step = useCallback((record: Params, toast: string) => {
    apply(record, true);
    toaster.show(`${toast} Ctrl+Z undoes it.`);
  }, [apply, toaster]);

  // The engine applies what a change implies and arranges the new record in the same request; the
  // queue runs changes one after another, each on the record the one before it made.
  const changes = useMemo(() => new ChangeQueue(async (queued: QueuedChange) => {
    const h = history.current;
    if (!h) return;
    try {
      const started = performance.now();
      const answer = await engine.update(h.params, queued.change, queued.material);
      lastBuildMs.current = performance.now() - started;
      if (!answer.params) return;
      prepared.current = { params: answer.params, arranged: answer.arranged };
      // Both in one render: the record and its layout reach the screen together.
      setArranged(answer.arranged);
      apply(answer.params, queued.commit, false);
      if (queued.toast) toaster.show(queued.toast);
    } catch (failure) {
      toaster.show(message(failure, 'That value could not be used.'), 'err');
    }
  }), [apply, engine]);
  const onField = useCallback((change: FieldChange) => {
    performance.mark('field-change');
    changes.push(change);
  }, [changes]);

  // Every record is arranged again, after a pause once builds got slow; only the newest answer is
  // shown, and the last one stays on screen meanwhile. A record that came with its layout (the answer
  // to a change) is shown at once.
  useEffect(() => {
    if (!params) return undefined;
    const id = builds.current.next();
    const ready = prepared.current;
    prepared.current = null;
    if (ready && ready.params === params) {
      setArranged(ready.arranged);
      return undefined;
    }
    const run = () => {
      const started = performance.now();
      engine.update(params).then(
        ({ arranged: answer }) => {
          lastBuildMs.current = performance.now() - started;
          if (builds.current.isNewest(id)) setArranged(answer);
        },
        (failure) => builds.current.isNewest(id) &&
          setArranged((last) => ({ ...(last ?? { sheets: [], parts: [], items: [], issues: [], summary: '', fit: '', fits: true, sheetCount: 1, thickness: 3 }),
            error: message(failure, "These settings can't make this box. Undo the last change or change a setting back.") })),
      );
    };
    const delay = buildDelay(lastBuildMs.current);
    if (delay === 0) {
      run();
      return undefined;
    }
    const timer = window.setTimeout(run, delay);
    return () => window.clearTimeout(timer);
  }, [params, engine]);

  // Autosave: the plain record after a short pause, its known-good twin after a longer one.
  useEffect(() => {
    if (!params || !history.current) return undefined;
    if (!prefs.autosave) {
      setSaveStatus('Autosave is off');
      return undefined;
    }
    const record = { params, units, v: 1 };
    const plain = window.setTimeout(() => {
      bridge.invoke<{ status: string }>('autosave_write', { key: engine.autosaveKey, record }).then(
        (answer) => setSaveStatus(answer.status),
        (failure) => {
          setSaveStatus('Local autosave unavailable');
          if (!storageWarned.current) toaster.show(message(failure, 'Local autosave unavailable'), 'err');
          storageWarned.current = true;
        },
      );
    }, AUTOSAVE_PAUSE);
    const good = window.setTimeout(() => {
      bridge.invoke('autosave_mark_good', { key: engine.autosaveKey, record }).catch((failure) => {
        setSaveStatus('Local autosave unavailable');
        toaster.show(message(failure, 'Local autosave unavailable'), 'err');
      });
    }, KNOWN_GOOD_PAUSE);
    return () => {
      window.clearTimeout(plain);
      window.clearTimeout(good);
    };
  }, [params, units, prefs.autosave]);

  // The view fits the sheets until the user zooms or pans.
  const fit = useCallback((answer: Arranged | null = arranged) => {
    if (!answer || answer.sheets.length === 0) return;
    const { area } = arrangeSheets(answer.sheets, canvasSize.current);
    userMoved.current = false;
    setView(fitView(area, canvasSize.current));
  }, [arranged]);
  useEffect(() => {
    if (!userMoved.current) fit(arranged);
  }, [arranged?.sheets.map((s) => `${s.w}x${s.h}`).join(',')]);

  const viewerOptions = {
    quad: prefs.quad, edges: prefs.shade === 'edges', dims: prefs.dims3d, decimals: prefs.decimals, units,
    turnWhenIdle: turnsWhenIdle(prefs.idleTurn, motionReduced(prefs.reduceMotion, systemReducesMotion())),
  };
  useEffect(() => {
    if (prefs.view !== '3d' || !viewerHost.current) return undefined;
    viewer.current = createViewer(viewerHost.current, viewerOptions);
    viewer.current.show(arranged);
    return () => {
      viewer.current?.dispose();
      viewer.current = null;
    };
  }, [prefs.view]);
  useEffect(() => viewer.current?.show(arranged), [arranged]);
  useEffect(() => viewer.current?.setOptions(viewerOptions), Object.values(viewerOptions));

  const [machineKey, setMachineKey] = useState(0);
  const switchSetting = (key: 'dims3d' | 'autosave' | 'confirmReset' | 'keepSetup', label: string) => (
    <label class="switch"><input type="checkbox" data-testid={`settings-${key}`} checked={prefs[key]}
      onChange={(e) => savePrefs({ [key]: (e.target as HTMLInputElement).checked })} />
      <span>{label}</span></label>
  );
  const savePrefs = (change: Partial<EditorPrefs>) => {
    setPrefs((p) => ({ ...p, ...change }));
    bridge.invoke('editor_prefs_save', { editor: change }).then(
      () => window.dispatchEvent(new CustomEvent(EDITOR_PREFS_EVENT)),
      (failure) => toaster.show(message(failure, 'Your settings could not be kept.'), 'err'),
    );
  };

  const changeUnits = (next: Units) => {
    setUnits(next);
    bridge.invoke('units_write', { units: next }).catch((failure) => toaster.show(message(failure, 'The unit could not be kept.'), 'err'));
  };
  useEffect(() => {
    const heard = (e: Event) => {
      const next = (e as CustomEvent).detail;
      if (next === 'mm' || next === 'in') setUnits(next);
    };
    window.addEventListener('corvane:units', heard);
    return () => window.removeEventListener('corvane:units', heard);
  }, []);

  // Favourites: presets the maker marks; they are listed with the project files.
  const [favourites, setFavourites] = useState<Favourite[]>([]);
  useEffect(() => {
    const load = (e?: Event) => {
      if (!e || (e as CustomEvent).detail === FAVOURITES_KEY) readRecord(store, FAVOURITES_KEY, []).then((stored) => setFavourites(readFavourites(stored)));
    };
    load();
    window.addEventListener('crv-local', load);
    return () => window.removeEventListener('crv-local', load);
  }, []);
  const markFavourite = async (preset: Preset) => {
    const next = toggleFavourite(readFavourites(await readRecord(store, FAVOURITES_KEY, [])),
      { id: preset.id, name: preset.name, product: preset.product, params: preset.params });
    const written = await writeRecord(store, FAVOURITES_KEY, next, announceLocal);
    if (!written.ok) toaster.show(written.message, 'err');
  };

  // Fields locked against "Randomise box", per product; another screen's write reloads them.
  const [locks, setLocks] = useState<string[]>([]);
  useEffect(() => {
    const key = locksKey(engine.product);
    const load = (e?: Event) => {
      if (!e || (e as CustomEvent).detail === key) readRecord(store, key, []).then((stored) => setLocks(readLocks(stored)));
    };
    load();
    window.addEventListener('crv-local', load);
    return () => window.removeEventListener('crv-local', load);
  }, [engine]);
  const myMaterials = useUserMaterials(bridge);
  const lockable = choices?.lockable ?? [];
  const held = activeLocks(locks, lockable);
  const fieldLocks: FieldLocks = {
    lockable, locked: held,
    toggle: async (field) => {
      const key = locksKey(engine.product);
      const next = toggleLock(readLocks(await readRecord(store, key, [])), field);
      const written = await writeRecord(store, key, next, announceLocal);
      if (written.ok) setLocks(next);
      else toaster.show(written.message, 'err');
    },
  };

  const storePresets = async (next: Preset[], done: string) => {
    const all = await readRecord<unknown>(store, presetsKey(engine.product), []);
    const others = Array.isArray(all) ? all.filter((p) => (p as Preset)?.product !== engine.product) : [];
    const written = await writeRecord(store, presetsKey(engine.product), [...next, ...others], announceLocal);
    if (!written.ok) {
      toaster.show(written.message, 'err');
      return;
    }
    setPresets(next);
    toaster.show(done, 'ok');
  };

  const baseName = () => arranged?.fileName ?? engine.baseName(params ?? {});
  const currentText = params ? JSON.stringify(params) : '';
  const dirty = file ? file.savedText !== currentText : false;
  useEffect(() => {
    const name = file?.name ?? 'Untitled';
    onTitle(`${dirty ? '• ' : ''}${name} — Corvane`);
  }, [file?.name, dirty]);

  // Saving and exporting wait for changes still on their way to the engine, so the file has them.
  const settled = async (): Promise<Params | null> => {
    await changes.idle();
    return history.current?.params ?? null;
  };

  const save = async (_asNew: boolean) => {
    const params = await settled();
    if (!params) return;
    try {
      const project = await engine.projectFile(params, baseName());
      const result = await platform().saveFile({ name: file?.name ?? project.name, data: project.text, mime: 'application/json', intent: 'save' });
      if (!result.saved) return toaster.show(result.message);
      setFile({ name: fileName(result.path), savedText: JSON.stringify(params) });
      toaster.show(result.message, 'ok', result.path);
    } catch (failure) {
      toaster.show(message(failure, 'The project could not be saved.'), 'err');
    }
  };

  const openBytes = async (name: string, _path: string, bytes: Uint8Array) => {
    const record = await engine.readProject(name, bytes);
    apply(record, true);
    setFile({ name, savedText: JSON.stringify(record) });
    toaster.show(`Opened ${name}`, 'ok');
  };

  const open = async () => {
    try {
      const opened = await platform().openProject();
      if (opened) await openBytes(opened.name, opened.path, opened.bytes);
    } catch (failure) {
      toaster.show(message(failure, 'That file could not be opened.'), 'err');
    }
  };

  // The quick SVG export (button, Ctrl+E) cuts with the switches kept in the export settings.
  const quickSvg = async (): Promise<ExportRequest> => {
    try {
      return { format: 'svg', ...vectorSwitches(await bridge.invoke<ExportSettings>('export_settings_load', {}), 'svg') };
    } catch (failure) {
      toaster.show(message(failure, 'The export settings could not be read.'), 'err');
      return { format: 'svg' };
    }
  };

  const exportSvg = async (skipNotice = false, chosen?: ExportRequest) => {
    const params = await settled();
    if (!params) return;
    const request = chosen ?? (await quickSvg());
    if (!skipNotice && !firstExportSeen.current) {
      pendingExport.current = request;
      return setDialog('first-export');
    }
    try {
      const file = await engine.exportFile(params, request);
      const result = await platform().saveFile({ name: file.name, data: file.data, mime: file.mime, intent: 'export' });
      if (!result.saved) return toaster.show(result.message);
      toaster.show(result.message, 'ok', result.path);
      bridge.invoke('export_history_add', { name: result.path ? fileName(result.path) : file.name, at: new Date().toISOString() })
        .catch((failure) => toaster.show(message(failure, 'The export history could not be kept.'), 'err'));
    } catch (failure) {
      toaster.show(message(failure, 'Export failed. Try again.'), 'err');
    }
  };

  const resetAll = () => {
    const keep = { name: params?.name };
    step({ ...defaults, ...(keep.name === undefined ? {} : keep) }, 'All settings reset.');
    setDialog(null);
  };

  const resetPanel = (panel: PanelSpec) => {
    if (params) step(resetRecordPanel(params, defaults, panel), `${panel.title} reset.`);
  };

  // Whole-record operations of the engine: each is one undoable step.
  const engineStep = async (work: () => Promise<{ params: Params; toast: string } | null>, fallback: string) => {
    setBusy(true);
    try {
      const done = await work();
      if (done) step(done.params, done.toast);
    } catch (failure) {
      toaster.show(message(failure, fallback), 'err');
    } finally {
      setBusy(false);
    }
  };
  const applyFix = (issue: Issue, index: number) => {
    const fix = issue.fixes[index];
    if (params && fix)
      engineStep(async () => ({ params: await engine.fix(params, issue.code, fix.id), toast: `${fix.label}.` }), 'That fix could not be applied.');
  };
  // "Auto-fix all": the engine applies the safe fixes; the toast lists what it applied.
  const autoFixAll = () => {
    if (params)
      engineStep(async () => {
        const fixed = await engine.autofix(params);
        const labels = fixed.applied.filter((label): label is string => typeof label === 'string');
        if (labels.length === 0) {
          toaster.show('Nothing to fix automatically');
          return null;
        }
        return { params: fixed.params, toast: `Auto-fix: ${labels.join(', ')}.` };
      }, 'The fixes could not be applied.');
  };
  const randomise = async () => {
    if (!params) return;
    setBusy(true);
    try {
      const idea = await engine.randomise(params, Math.floor(Math.random() * 0xffffffff), held);
      apply(idea.params, true);
      toaster.show(idea.message);
    } catch (failure) {
      toaster.show(message(failure, 'No new box idea could be made.'), 'err');
    } finally {
      setBusy(false);
    }
  };
  // An engine operation on the hinge that answers the record and its own toast.
  const hingeStep = async (work: () => Promise<{ params: Params; message: string }>, fallback: string) => {
    setBusy(true);
    try {
      const done = await work();
      apply(done.params, true);
      toaster.show(done.message);
    } catch (failure) {
      toaster.show(message(failure, fallback), 'err');
    } finally {
      setBusy(false);
    }
  };
  const applySize = (id: string) => {
    if (params && id)
      engineStep(async () => ({ params: await engine.applySize(params, id), toast: 'Standard size applied.' }), 'That size could not be applied.');
  };

  const undo = () => {
    if (history.current?.undo()) setParams(history.current.params);
  };
  const redo = () => {
    if (history.current?.redo()) setParams(history.current.params);
  };

  // A design chosen to start from (a preset, a favourite), made whole by the engine; with "keep setup"
  // on it keeps the material and sheet of the open design.
  const newDesign = async (stored: Params): Promise<Params> => {
    const record = await engine.merge(stored);
    const open = history.current?.params;
    if (!prefs.keepSetup || !open) return record;
    return bridge.invoke<Params>('design_keep_setup', { previous: open, next: record });
  };

  const applyRecord = (stored: Params, toast: string) =>
    newDesign(stored).then((record) => step(record, toast), () => toaster.show('That design could not be read.', 'err'));

  handle({ applyRecord, save, open, openBytes, preview: () => previewSvg(arranged) });

  const onView = useCallback((next: View, byUser: boolean) => {
    if (byUser) userMoved.current = true;
    setView(next);
  }, []);

  useEffect(() => {
    const keys = (e: KeyboardEvent) => {
      const typing = e.target instanceof HTMLInputElement || e.target instanceof HTMLTextAreaElement || e.target instanceof HTMLSelectElement;
      const mod = e.ctrlKey || e.metaKey;
      const key = e.key.toLowerCase();
      if (mod && key === 'z' && !typing) {
        e.preventDefault();
        e.shiftKey ? redo() : undo();
      } else if (mod && key === 's') {
        e.preventDefault();
        save(e.shiftKey);
      } else if (mod && key === 'o') {
        e.preventDefault();
        open();
      } else if (mod && key === 'e') {
        e.preventDefault();
        e.shiftKey ? setDialog('export') : exportSvg();
      } else if (mod && key === '0') {
        e.preventDefault();
        fit();
      } else if (mod && key === '1') {
        e.preventDefault();
        onView(zoomAt(view, ACTUAL_SIZE / view.z, canvasSize.current.w / 2, canvasSize.current.h / 2), true);
      } else if (mod && (key === '+' || key === '=' || key === '-')) {
        e.preventDefault();
        onView(zoomAt(view, key === '-' ? 0.8 : 1.25, canvasSize.current.w / 2, canvasSize.current.h / 2), true);
      } else if (!mod && !typing && !e.altKey) {
        if (key === 'h') setTool('hand');
        else if (key === 'z') setTool('zoom');
        else if (e.key === '?') setDialog('shortcuts');
        else if (key === 'escape') setDialog(null);
        else return;
      }
    };
    window.addEventListener('keydown', keys);
    return () => window.removeEventListener('keydown', keys);
  });

  const onDrawn = useCallback(() => {
    if (!changedAt.current) return;
    changedAt.current = false;
    performance.mark('layout-drawn');
    performance.measure('field-to-layout', 'field-change', 'layout-drawn');
  }, []);

  const issues = arranged?.issues ?? [];
  const dockStyle = useMemo(() => (prefs.dockW ? { width: `${prefs.dockW}px` } : {}), [prefs.dockW]);

  if (!params) return <div class="editor-loading">Opening the editor…</div>;
  return (
    <div class={`editor ${prefs.dockCollapsed ? 'dock-collapsed' : ''}`}>
      <aside class="dock" style={dockStyle} aria-label="Settings">
        <div class="dock-head">
          <div class="dock-title">
            <span class="section-name">Hinge box</span>
            <span class="file-name" data-testid="file-name">{dirty ? '• ' : ''}{file?.name ?? String(params.name ?? 'Untitled')}</span>
          </div>
          <button type="button" class="icon-button" title="Collapse settings" aria-label="Collapse settings"
            onClick={() => savePrefs({ dockCollapsed: true })}>⟨</button>
        </div>
        <div class="dock-actions">
          <button type="button" onClick={() => (prefs.confirmReset ? setDialog('reset') : resetAll())}>Reset all</button>
          <button type="button" onClick={() => setDialog('preset')}>Save as preset</button>
          <button type="button" onClick={() => setDialog('presets')}>My presets{presets.length ? ` (${presets.length})` : ''}</button>
        </div>
        <div class="dock-actions idea-actions">
          <button type="button" onClick={() => setDialog('gallery')} data-testid="preset-gallery">Preset gallery</button>
          <button type="button" disabled={busy} onClick={randomise}
            title="A whole new box idea: tissue box, money box, lantern, planter and more. Your material and sheet stay. Ctrl+Z undoes it."
            data-testid="randomise">{randomiseLabel(held.length)}</button>
        </div>
        <Dock panels={panels} params={params} units={units} form={arranged?.form} onChange={onField} onResetPanel={resetPanel} locks={fieldLocks}
          top={{
            dimensions: <SizePicker sizes={sizes} params={params} engine={engine} onPick={applySize} />,
            material: <MaterialPicker bridge={bridge} params={params} choices={choices} onChange={onField} onError={(text) => toaster.show(text, 'err')}
              onManage={() => setDialog('materials')} />,
            hinge: <HingeTools engine={engine} params={params} arranged={arranged} choices={choices} busy={busy} onChange={onField} onStep={hingeStep} />,
            bend: <BendPanel arranged={arranged} units={units} material={myMaterials.find((m) => m.id === params.material)}>{checksList()}</BendPanel>,
            decoration: <DecorationPanel params={params} onChange={onField} />,
            layers: <LayerTable params={params} choices={choices} onChange={onField} />,
            sheet: <SheetControls engine={engine} params={params} arranged={arranged} choices={choices} onChange={onField}
              onError={(text) => toaster.show(text, 'err')} />,
          }} />
        <EstimatePanel bridge={bridge} engine={engine} params={params} arranged={arranged} machines={choices?.machines ?? []} units={units}
          onError={(text) => toaster.show(text, 'err')} />
        <div class="dock-resize" role="separator" aria-orientation="vertical" aria-valuemin={DOCK_MIN} aria-valuemax={DOCK_MAX}
          aria-valuenow={prefs.dockW || 320} tabIndex={0}
          onDblClick={() => savePrefs({ dockW: 0 })}
          onKeyDown={(e) => {
            const now = prefs.dockW || 320;
            const delta = e.shiftKey ? 1 : 16;
            const next = e.key === 'ArrowRight' ? now + delta : e.key === 'ArrowLeft' ? now - delta : e.key === 'Home' ? DOCK_MIN : e.key === 'End' ? DOCK_MAX : null;
            if (next !== null) savePrefs({ dockW: Math.min(DOCK_MAX, Math.max(DOCK_MIN, next)) });
          }} />
      </aside>
      {prefs.dockCollapsed ? (
        <button type="button" class="dock-expand" title="Expand settings" aria-label="Expand settings"
          onClick={() => savePrefs({ dockCollapsed: false })}>⟩</button>
      ) : null}
      <div class="stage">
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
            <button type="button" disabled={!history.current?.canUndo} onClick={undo} title="Undo (Ctrl+Z)" aria-label="Undo">↶</button>
            <button type="button" disabled={!history.current?.canRedo} onClick={redo} title="Redo (Ctrl+Shift+Z)" aria-label="Redo">↷</button>
          </div>
          <button type="button" class="icon-button" title="Editor settings" aria-label="Editor settings" onClick={() => setDialog('settings')}>⚙</button>
          <div class="units" role="group" aria-label="Units">
            <button type="button" aria-pressed={units === 'mm'} onClick={() => changeUnits('mm')}>mm</button>
            <button type="button" aria-pressed={units === 'in'} onClick={() => changeUnits('in')}>inch</button>
          </div>
          <div class="export-row">
            <button type="button" onClick={() => save(false)} title="Save project (Ctrl+S)">Save</button>
            <button type="button" onClick={() => save(true)}>Save as…</button>
            <button type="button" onClick={() => open()} title="Open (Ctrl+O)">Open…</button>
            <button type="button" class="primary" data-testid="export-svg" onClick={() => exportSvg()} title="Export SVG (Ctrl+E)">Export SVG</button>
            <button type="button" onClick={() => setDialog('export')} title="More formats (Ctrl+Shift+E)">More…</button>
          </div>
        </div>
        <Rails engine={engine} params={params} arranged={arranged} choices={choices} locks={fieldLocks} onChange={onField} />
        {prefs.view === '3d' ? (
          <div class="viewer3d" ref={viewerHost} data-testid="viewer3d" />
        ) : (
          <LayoutCanvas arranged={arranged} view={view} units={units} tool={tool} missing={engine.missing} highlight={highlight}
            visible={visibleLayers(params.layers)} pitch={typeof params.pitch === 'number' ? params.pitch : 0}
            onView={onView} onSize={(size) => {
              canvasSize.current = size;
              if (!userMoved.current) fit();
            }} onCursor={setCursor} onDrawn={onDrawn} onFit={() => fit()} />
        )}
        <footer class="status-bar" data-testid="status-bar">
          <span>{cursorText(cursor, units)}</span>
          <span>Zoom {zoomLabel(view.z)}</span>
          <span>{arranged?.summary ?? ''}</span>
          {arranged?.fit ? <span>{arranged.fit}</span> : null}
          <span class="grow" />
          <span data-testid="save-status">{saveStatus}</span>
        </footer>
      </div>
      {dialog ? renderDialog() : null}
    </div>
  );

  function checksList(): ComponentChildren {
    return (
      <section class="checks" aria-label="Checks" data-testid="checks">
        <header class="checks-head">
          <span>Checks</span>
          {issues.some((i) => i.fixes.some((f) => f.safe)) ? <button type="button" class="link" disabled={busy} onClick={autoFixAll}>Auto-fix all</button> : null}
        </header>
        {issues.length === 0 ? <p class="check-ok">{engine.missing ? 'Checks appear once the box is built.' : 'No problems found.'}</p> : null}
        {issues.map((issue) => (
          <div class={`check check-${issue.level}`} key={issue.code + issue.message} data-code={issue.code}>
            <p>{issue.message}</p>
            <div class="check-actions">
              {issue.at ? <button type="button" class="link" onClick={() => setHighlight(issue.at ?? null)}>Show</button> : null}
              {issue.fixes.map((fix, i) => (
                <button type="button" class="fix" key={fix.id} disabled={busy} title={fix.safe ? 'Auto-fix all applies this one' : undefined}
                  onClick={() => applyFix(issue, i)}>{fix.label}</button>
              ))}
            </div>
          </div>
        ))}
      </section>
    );
  }

  function renderDialog() {
    const close = () => setDialog(null);
    if (dialog === 'reset')
      return (
        <Modal title="Reset all" onClose={close}>
          <p>Reset every setting to its default? Your text or model stays. You can undo this.</p>
          <div class="dialog-actions"><button type="button" onClick={close}>Cancel</button><button type="button" class="primary" onClick={resetAll}>Reset</button></div>
        </Modal>
      );
    if (dialog === 'preset' || (typeof dialog === 'object' && dialog && 'rename' in dialog)) {
      const renaming = typeof dialog === 'object' && dialog ? dialog.rename : null;
      return (
        <Modal title={renaming ? `Rename ${engine.noun}` : 'Save as preset'} onClose={close}>
          {renaming ? null : <p class="hint">Keep these settings to start from later. They appear under My presets on the start page, and in your account when you are signed in.</p>}
          <form onSubmit={(e) => {
            e.preventDefault();
            const name = String(new FormData(e.target as HTMLFormElement).get('name') ?? '');
            if (renaming) storePresets(renamePreset(presets, renaming.id, name), 'Preset renamed');
            else {
              const preset = makePreset(engine.product, name, params!, crypto.randomUUID(), new Date());
              storePresets(withPreset(presets, preset), savedMessage(preset.name));
            }
            close();
          }}>
            <input name="name" maxLength={60} autoFocus value={renaming?.name ?? ''} aria-label="Name" />
            <div class="dialog-actions"><button type="button" onClick={close}>Cancel</button><button type="submit" class="primary">{renaming ? 'Rename' : 'Save preset'}</button></div>
          </form>
        </Modal>
      );
    }
    if (dialog === 'presets')
      return (
        <Modal title="My presets" onClose={close}>
          {presets.length === 0 ? <p class="hint">No presets yet. Save as preset keeps the settings you have now.</p> : null}
          <ul class="preset-list">
            {presets.map((p) => (
              <li key={p.id}>
                <button type="button" class="link preset-name" onClick={() => {
                  newDesign(p.params).then((record) => step(record, `Opened “${p.name}”.`), () => toaster.show('That preset could not be read.', 'err'));
                  close();
                }}>{p.name}</button>
                <button type="button" class="icon-button" aria-pressed={favourites.some((f) => f.id === p.id)}
                  title={favourites.some((f) => f.id === p.id) ? 'Remove from favourites' : 'Add to favourites'}
                  aria-label={`Favourite ${p.name}`} onClick={() => markFavourite(p)}>{favourites.some((f) => f.id === p.id) ? '★' : '☆'}</button>
                <button type="button" class="link" onClick={() => setDialog({ rename: p })}>Rename</button>
                <button type="button" class="link danger" onClick={() => storePresets(withoutPreset(presets, p.id), 'Preset deleted')}>Delete</button>
              </li>
            ))}
          </ul>
        </Modal>
      );
    if (dialog === 'gallery')
      return (
        <Modal title="Preset gallery" onClose={close} wide>
          <div class="gallery">
            {groupBy(gallery, (p) => p.group).map(([group, list]) => (
              <section key={group}>
                <h3>{group}</h3>
                <ul class="gallery-grid">
                  {list.map((p) => (
                    <li key={p.id}>
                      <button type="button" class="gallery-card" title={p.note} onClick={() => {
                        close();
                        newDesign(p.params).then((record) => step(record, `${p.name}.`), () => toaster.show('That preset could not be read.', 'err'));
                      }}>
                        <PresetThumb engine={engine} id={p.id} />
                        <span class="gallery-name">{p.name}</span>
                        <span class="gallery-note">{p.note}</span>
                      </button>
                    </li>
                  ))}
                </ul>
              </section>
            ))}
          </div>
        </Modal>
      );
    if (dialog === 'first-export')
      return (
        <Modal title="Export" onClose={close}>
          <p><strong>Before the first cut:</strong> check the material's thickness and kerf in Material, and cut the small kerf test square first, so joints fit.</p>
          <p><a href="#/help" onClick={close}>How to measure your kerf</a></p>
          <div class="dialog-actions"><button type="button" class="primary" onClick={() => {
            firstExportSeen.current = true;
            writeRecord(store, FIRST_EXPORT_KEY, true, announceLocal).then((written) => {
              if (!written.ok) toaster.show(written.message, 'err');
            });
            close();
            exportSvg(true, pendingExport.current);
          }}>Got it</button></div>
        </Modal>
      );
    if (dialog === 'export')
      return (
        <Modal title="Export" onClose={close}>
          <p class="hint">Cut files go to your export folder, or Corvane asks where to save each one.</p>
          <ExportOptions bridge={bridge} sheets={arranged?.sheets ?? []} machines={choices?.machines ?? []} units={units} preferredMachine={preferredMachine}
            onError={(text) => toaster.show(text, 'err')} onExport={(request) => {
              close();
              exportSvg(false, request);
            }} />
        </Modal>
      );
    if (dialog === 'materials')
      return <MyMaterials bridge={bridge} toaster={toaster} params={params!} units={units} choices={choices} onClose={close} />;
    if (dialog === 'settings')
      return (
        <Modal title="Settings" onClose={close}>
          <p class="hint">These settings are kept in this browser. Changes apply straight away.</p>
          <div class="settings-form">
            <label class="inline"><span>Measurements</span>
              <select value={units} onChange={(e) => {
                const next = (e.target as HTMLSelectElement).value === 'in' ? 'in' : 'mm';
                changeUnits(next);
                window.dispatchEvent(new CustomEvent('corvane:units', { detail: next }));
              }}>
                <option value="mm">Millimetres</option>
                <option value="in">Inches</option>
              </select>
            </label>
            <label class="inline"><span>Decimals in 3D</span>
              <select data-testid="settings-decimals" value={String(prefs.decimals)}
                onChange={(e) => savePrefs({ decimals: Number((e.target as HTMLSelectElement).value) as EditorPrefs['decimals'] })}>
                {[0, 1, 2].map((d) => <option key={d} value={d}>{d}</option>)}
              </select>
            </label>
            <label class="inline"><span>3D views</span>
              <select data-testid="settings-quad" value={prefs.quad ? 'four' : 'one'} onChange={(e) => savePrefs({ quad: (e.target as HTMLSelectElement).value === 'four' })}>
                <option value="one">One view</option>
                <option value="four">Four views</option>
              </select>
            </label>
            <label class="inline"><span>Shading</span>
              <select data-testid="settings-shade" value={prefs.shade} onChange={(e) => savePrefs({ shade: (e.target as HTMLSelectElement).value === 'edges' ? 'edges' : 'shaded' })}>
                <option value="shaded">Shaded</option>
                <option value="edges">Shaded with edges</option>
              </select>
            </label>
            {switchSetting('dims3d', 'Show overall dimensions')}
            <label class="switch"><input type="checkbox" data-testid="settings-idleTurn" checked={prefs.idleTurn !== 'off'}
              onChange={(e) => savePrefs({ idleTurn: (e.target as HTMLInputElement).checked ? 'on' : 'off' })} />
              <span>Turn the 3D view slowly after 5 seconds untouched</span></label>
            {switchSetting('autosave', 'Save designs in this browser as I work')}
            {switchSetting('confirmReset', 'Ask before Reset all')}
            {switchSetting('keepSetup', 'New designs keep the material and sheet of the open one')}
            <label class="inline"><span>Interface size</span>
              <select data-testid="settings-uiSize" value={prefs.uiSize} onChange={(e) => savePrefs({ uiSize: (e.target as HTMLSelectElement).value as EditorPrefs['uiSize'] })}>
                <option value="compact">Compact</option>
                <option value="normal">Normal</option>
                <option value="large">Large</option>
              </select>
            </label>
            <label class="switch"><input type="checkbox" data-testid="settings-reduceMotion" checked={motionReduced(prefs.reduceMotion, systemReducesMotion())}
              onChange={(e) => savePrefs({ reduceMotion: (e.target as HTMLInputElement).checked })} />
              <span>Reduce motion</span></label>
            <MachineSetting key={machineKey} bridge={bridge} machines={choices?.machines ?? []} units={units} onError={(text) => toaster.show(text, 'err')} />
          </div>
          <div class="dialog-actions">
            <button type="button" onClick={() => {
              savePrefs(DEFAULT_EDITOR_PREFS);
              changeUnits('mm');
              window.dispatchEvent(new CustomEvent('corvane:units', { detail: 'mm' }));
              bridge.invoke('export_settings_save', { settings: {}, ...(preferredMachine ? { preferredMachine } : {}) }).then(
                () => {
                  setMachineKey((k) => k + 1);
                  toaster.show('Settings reset to the defaults');
                },
                (failure) => toaster.show(message(failure, 'The export settings could not be reset.'), 'err'),
              );
            }}>Reset these settings</button>
            <button type="button" class="primary" onClick={close}>Done</button>
          </div>
        </Modal>
      );
    return (
      <Modal title="Keyboard shortcuts" onClose={close}>
        <table class="shortcuts"><tbody>
          {[['H / Z', 'Hand tool / zoom tool; hold Space to pan'], ['Ctrl + 0', 'Fit sheet'], ['Ctrl + 1', 'Actual size'], ['Ctrl + + / −', 'Zoom'],
            ['Ctrl + Z, Ctrl + Shift + Z', 'Undo, redo'], ['Ctrl + S, Ctrl + O', 'Save project, open'], ['Ctrl + E, Ctrl + Shift + E', 'Export SVG, more formats'],
            ['↑ ↓ (Shift ×10)', 'Step a value'], ['?', 'This list']].map(([k, v]) => <tr key={k}><th>{k}</th><td>{v}</td></tr>)}
        </tbody></table>
      </Modal>
    );
  }
}

// A preset's drawing from the engine, shown as a picture (never as markup in the page).
function PresetThumb({ engine, id }: { engine: SectionEngine; id: string }) {
  const [svg, setSvg] = useState('');
  useEffect(() => {
    let alive = true;
    engine.presetThumbnail(id).then((drawn) => alive && setSvg(drawn), () => {});
    return () => {
      alive = false;
    };
  }, [id]);
  return <span class="gallery-thumb">{svg ? <img alt="" src={svgDataUrl(svg)} /> : null}</span>;
}

// A dialog; one without `onClose` (work in progress) cannot be closed.
export function Modal({ title, onClose, children, wide = false }: { title: string; onClose?: () => void; children: ComponentChildren; wide?: boolean }) {
  return (
    <div class="modal-backdrop" onClick={(e) => e.target === e.currentTarget && onClose?.()}>
      <div class={`modal ${wide ? 'modal-wide' : ''}`} role="dialog" aria-modal="true" aria-label={title}>
        <header><h2>{title}</h2>{onClose ? <button type="button" class="icon-button" aria-label="Close" onClick={onClose}>×</button> : null}</header>
        {children}
      </div>
    </div>
  );
}
