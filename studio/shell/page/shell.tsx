// The application shell: boot, sidebar sections, project files, favourites, settings, toasts,
// shortcuts, links and files handed over from outside.
import { Component, type ComponentChildren } from 'preact';
import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import { report, useBoot, type AppInfo } from './boot';
import { failureMessage, type Bridge } from './bridge';
import { Editor, type EditorHandle } from './editor/editor';
import type { SectionEngine } from './editor/engine';
import { svgDataUrl } from './editor/preview';
import { folderOf, formatSize, relativeTime, splitName } from './format';
import { GeneratorEditor } from './generator/generator_editor';
import { ProductPicker } from './generator/products';
import { hingeKit } from './hingebox/kit';
import { useOpening } from './opening';
import { bytesFromBase64, platform, type HostPrefs, type RecentProject } from './platform';
import { designView, type DesignView } from './router';
import { useShellEvents, useWindowLook } from './shell_window';
import {
  announceLocal, bridgeStore, DEFAULT_SHELL_PREFS, FAVOURITES_KEY, keepNewestThumbs, PREFS_KEY, readFavourites, readRecord, readThumbs,
  THUMBS_KEY, writeRecord, type Favourite, type RecordStore, type ShellPrefs, type Thumb,
} from './storage';
import type { Toast, Toaster } from './toasts';
import { UpdateDialog, UpdateRequired, UpdateSettings, useUpdateControl } from './updates_view';

type Section = '/' | '/files' | '/settings' | '/help';

const SECTIONS: { path: Section; label: string; icon: string }[] = [
  { path: '/', label: 'Design', icon: '◧' },
  { path: '/files', label: 'Project files', icon: '▤' },
  { path: '/settings', label: 'Settings', icon: '⚙' },
  { path: '/help', label: 'Help', icon: '?' },
];

// Two animation frames after a change the new screen is drawn. A hidden window (the main window
// while the splash shows) may get no frames at all, so a short timer stands in for them there.
function afterTwoFrames(work: () => void) {
  let done = false;
  const once = () => {
    if (done) return;
    done = true;
    work();
  };
  requestAnimationFrame(() => requestAnimationFrame(once));
  window.setTimeout(once, 100);
}

// The first 300 characters of what failed, whatever shape the failure came in.
export function crashDetail(failure: unknown): string {
  const reason = failure instanceof ErrorEvent ? failure.error ?? failure.message
    : failure instanceof PromiseRejectionEvent ? failure.reason : failure;
  const text = reason instanceof Error ? reason.message || String(reason) : typeof reason === 'string' ? reason : String(reason ?? '');
  return text.slice(0, 300);
}

// A page failure shows the crash card; the autosave keeps the last record that worked.
export class CrashGuard extends Component<{ onCrash(): void; children: ComponentChildren }, { crashed: boolean; detail: string }> {
  state = { crashed: false, detail: '' };
  componentDidMount() {
    window.addEventListener('error', this.crash);
    window.addEventListener('unhandledrejection', this.crash);
  }
  componentWillUnmount() {
    window.removeEventListener('error', this.crash);
    window.removeEventListener('unhandledrejection', this.crash);
  }
  componentDidCatch(failure: unknown) {
    this.crash(failure);
  }
  crash = (failure: unknown) => {
    if (this.state.crashed) return;
    this.props.onCrash();
    this.setState({ crashed: true, detail: crashDetail(failure) });
  };
  render() {
    if (!this.state.crashed) return this.props.children;
    return (
      <div class="crash" role="alert" data-testid="crash">
        <h1>This page stopped working</h1>
        <p>Your other pages and saved files are fine. Open the page again: the design opens with its last settings that worked. If it keeps happening, restart Corvane.</p>
        {this.state.detail ? <pre class="crash-detail" data-testid="crash-detail">{this.state.detail}</pre> : null}
        <button type="button" class="primary" onClick={() => window.location.reload()}>Open it again</button>
      </div>
    );
  }
}

function Toasts({ toaster }: { toaster: Toaster }) {
  const [list, setList] = useState<readonly Toast[]>(toaster.list);
  useEffect(() => toaster.subscribe(setList), [toaster]);
  return (
    <div class="toasts" aria-live="polite">
      {list.map((t) => (
        <div class={`toast ${t.kind ? `toast-${t.kind}` : ''}`} key={t.id} role="status">
          <span class="toast-text">{t.text}</span>
          {t.path ? (
            <button type="button" class="link" onClick={() => revealFile(t.path!, toaster)}>Show in folder</button>
          ) : null}
          <button type="button" class="icon-button" aria-label="Dismiss" onClick={() => toaster.dismiss(t.id)}>×</button>
        </div>
      ))}
    </div>
  );
}

let revealBridge: Bridge | null = null;
function revealFile(path: string, toaster: Toaster) {
  revealBridge?.invoke('reveal_file', { path }).catch((failure) => toaster.show(failureMessage(failure, 'Could not open the folder.'), 'err'));
}

interface ShellProps {
  bridge: Bridge;
  toaster: Toaster;
  engine: (bridge: Bridge) => Promise<SectionEngine>;
}

export function Shell({ bridge, toaster, engine: makeEngine }: ShellProps) {
  revealBridge = bridge;
  const [section, setSection] = useState<Section>(() => normalise(platform().router.path()));
  // What the Design section shows; kept while another section is open.
  const [design, setDesign] = useState<DesignView>(() => designView(platform().router.path()) ?? { product: 'hinge' });
  const store = useRef<RecordStore>(bridgeStore(bridge)).current;
  const [prefs, setPrefs] = useState<ShellPrefs>(DEFAULT_SHELL_PREFS);
  const [hostPrefs, setHostPrefs] = useState<HostPrefs | null>(null);
  const [recent, setRecent] = useState<RecentProject[]>([]);
  const editor = useRef<EditorHandle | null>(null);
  const toastError = useCallback((failure: unknown, fallback: string) => toaster.show(failureMessage(failure, fallback), 'err'), [toaster]);
  const { info, state, minimumVersion, engine } = useBoot(bridge, store, makeEngine, toastError, setPrefs);

  useEffect(() => {
    if (state === 'boot') return;
    report(bridge, state === 'ready' ? 'Opening your workspace' : 'Ready');
    afterTwoFrames(() => bridge.invoke('app_ready').catch(() => {}));
    if (state === 'ready') {
      bridge.invoke<HostPrefs>('get_prefs').then(setHostPrefs, (f) => toastError(f, 'Your settings could not be read.'));
      refreshRecent();
    }
  }, [state]);

  const refreshRecent = useCallback(() => {
    bridge.invoke<RecentProject[]>('recent_projects').then(setRecent, () => setRecent([]));
  }, [bridge]);

  useEffect(() => platform().router.subscribe(() => {
    const path = platform().router.path();
    setSection(normalise(path));
    const view = designView(path);
    if (view) setDesign(view);
  }), []);
  useEffect(() => {
    if (section === '/files' && state === 'ready') refreshRecent();
  }, [section, state]);
  const go = (path: Section) => platform().router.navigate(path);

  const savePrefs = (next: ShellPrefs) => {
    setPrefs(next);
    writeRecord(store, PREFS_KEY, next, announceLocal).then((written) => {
      if (!written.ok) toaster.show(written.message, 'err');
    });
  };

  useWindowLook(bridge, prefs);
  const { openProject, openFavourite } = useOpening({ bridge, store, toaster, toastError, editor, refreshRecent, state, openLast: prefs.openLast });
  const offline = useShellEvents({
    ready: state === 'ready', inEditor: section === '/', help: () => go('/help'), settings: () => go('/settings'),
    toggleSidebar: () => savePrefs({ ...prefs, sidebarCollapsed: !prefs.sidebarCollapsed }), open: () => openProject(null),
  }, toaster, toastError);
  const updates = useUpdateControl(bridge, state !== 'boot', info?.server, prefs.autoCheckUpdates, toastError);

  const [title, setTitle] = useState('Corvane');
  useEffect(() => {
    document.title = title;
  }, [title]);

  if (state === 'boot') return <div class="boot" />;
  return (
    <div class={`studio ${prefs.sidebarCollapsed ? 'sidebar-collapsed' : ''}`}>
      <Sidebar section={section} design={design} />
      <main class="workspace">
        {offline && section !== '/' ? (
          <p class="offline">You're offline. You can keep designing; exporting cut files and the online sections need a connection.</p>
        ) : null}
        <div class="section-host" hidden={section !== '/' || !('product' in design && design.product === 'hinge')}>
          <CrashGuard onCrash={() => bridge.invoke('autosave_crashed').catch(() => {})}>
            {engine ? (
              <Editor bridge={bridge} engine={engine} kit={hingeKit} toaster={toaster} active={'product' in design && design.product === 'hinge'}
                onTitle={setTitle} handle={(h) => (editor.current = h)} />
            ) : <div class="editor-loading">Opening the editor…</div>}
          </CrashGuard>
        </div>
        {section === '/' && 'products' in design ? (
          <div class="section-host"><ProductPicker bridge={bridge} onOpen={(route) => platform().router.navigate(route)} /></div>
        ) : null}
        {'product' in design && design.product !== 'hinge' ? (
          <div class="section-host" hidden={section !== '/'}>
            <CrashGuard onCrash={() => bridge.invoke('autosave_crashed').catch(() => {})}>
              <GeneratorEditor key={design.product} bridge={bridge} product={design.product} toaster={toaster} active={section === '/'} onTitle={setTitle} />
            </CrashGuard>
          </div>
        ) : null}
        {section === '/files' ? (
          <ProjectFiles recent={recent} onOpen={openProject} onFavourite={openFavourite} bridge={bridge} engine={engine} toaster={toaster}
            onChanged={refreshRecent} />
        ) : null}
        {section === '/settings' ? (
          <Settings bridge={bridge} toaster={toaster} info={info} hostPrefs={hostPrefs} setHostPrefs={setHostPrefs} prefs={prefs}
            savePrefs={savePrefs} onRecentChanged={refreshRecent}
            updates={<UpdateSettings control={updates.control} autoCheck={prefs.autoCheckUpdates} onAutoCheck={(on) => savePrefs({ ...prefs, autoCheckUpdates: on })} />} />
        ) : null}
        {section === '/help' ? <Help /> : null}
      </main>
      {state === 'updateRequired' ? (
        <UpdateRequired minimumVersion={minimumVersion} control={updates.control}
          onWebsite={() => bridge.invoke('open_web', { page: 'home' }).catch((f) => toastError(f, 'Corvane opens its own pages only.'))} />
      ) : null}
      {updates.dialogOpen ? <UpdateDialog control={updates.control} /> : null}
      <Toasts toaster={toaster} />
    </div>
  );
}

// The Design link goes back to what the Design section showed last.
const designPath = (design: DesignView) => ('products' in design ? '/products' : design.product === 'hinge' ? '/' : `/editor/${design.product}`);

function Sidebar({ section, design }: { section: Section; design: DesignView }) {
  return (
    <nav class="sidebar" aria-label="Sections">
      <div class="brand"><img src="assets/icons/corvane.svg" alt="" width="22" height="22" /><span>Corvane</span></div>
      {SECTIONS.map((s) => [
        <a key={s.path} href={`#${s.path === '/' ? designPath(design) : s.path}`} class={`nav-item ${section === s.path ? 'active' : ''}`} aria-current={section === s.path ? 'page' : undefined}
          title={s.label}>
          <span class="nav-icon" aria-hidden="true">{s.icon}</span>
          <span class="nav-label">{s.label}</span>
        </a>,
        s.path === '/' ? (
          <a key="products" href="#/products" class={`nav-sub ${section === '/' && 'products' in design ? 'active' : ''}`} data-testid="nav-products">All products</a>
        ) : null,
      ])}
      <span class="grow" />
      <div class="nav-mode" title="This build runs without an online account">Local mode</div>
    </nav>
  );
}

function normalise(path: string): Section {
  if (designView(path)) return '/';
  return (SECTIONS.find((s) => s.path === path)?.path ?? '/') as Section;
}

function ProjectFiles({ recent, onOpen, onFavourite, bridge, engine, toaster, onChanged }: {
  recent: RecentProject[]; onOpen(path: string | null): void; onFavourite(favourite: Favourite): void; bridge: Bridge; engine: SectionEngine | null;
  toaster: Toaster; onChanged(): void;
}) {
  const store = useRef<RecordStore>(bridgeStore(bridge)).current;
  const [thumbs, setThumbs] = useState<Record<string, Thumb>>({});
  const [favourites, setFavourites] = useState<Favourite[]>([]);
  useEffect(() => {
    const reload = () => readRecord(store, THUMBS_KEY, {}).then((stored) => setThumbs(readThumbs(stored)));
    const reloadFavourites = (e?: Event) => {
      if (!e || (e as CustomEvent).detail === FAVOURITES_KEY) readRecord(store, FAVOURITES_KEY, []).then((stored) => setFavourites(readFavourites(stored)));
    };
    reload();
    reloadFavourites();
    window.addEventListener(THUMBS_KEY, reload);
    window.addEventListener('crv-local', reloadFavourites);
    return () => {
      window.removeEventListener(THUMBS_KEY, reload);
      window.removeEventListener('crv-local', reloadFavourites);
    };
  }, []);

  // Files with no thumbnail, or one older than the file, are read one at a time.
  useEffect(() => {
    let alive = true;
    (async () => {
      for (const project of recent) {
        const thumb = thumbs[project.path];
        if (!alive || !project.exists || (thumb && thumb.at >= (project.modified ?? 0))) continue;
        let next: Thumb;
        try {
          const data = await bridge.invoke<string>('peek_project', { path: project.path });
          const text = new TextDecoder().decode(bytesFromBase64(data));
          const { product, params } = JSON.parse(text) as { product?: unknown; params?: unknown };
          // The engine draws a project of its own section from its record.
          const drawn = engine && product === engine.product && typeof params === 'object' && params !== null
            ? await engine.thumbnail(params as Record<string, unknown>).catch(() => '') : '';
          next = { svg: drawn, section: typeof product === 'string' ? product : '', at: Date.now() };
        } catch {
          next = { svg: '', section: '', at: Date.now(), error: 'Could not be read' };
        }
        const all = readThumbs(await readRecord(store, THUMBS_KEY, {}));
        if (!alive) return;
        const kept = keepNewestThumbs({ ...all, [project.path]: { ...all[project.path], ...next, svg: next.svg || (all[project.path]?.svg ?? '') } });
        const written = await writeRecord(store, THUMBS_KEY, kept, announceLocal);
        if (!written.ok) {
          toaster.show(written.message, 'err');
          return;
        }
      }
    })();
    return () => {
      alive = false;
    };
  }, [recent, engine]);

  const forget = (path: string | null) =>
    bridge.invoke('forget_recent', { path }).then(onChanged, (f) => toaster.show(failureMessage(f, 'The list could not be changed.'), 'err'));
  const now = Date.now();
  return (
    <section class="screen" data-testid="project-files">
      <header class="screen-head">
        <h1>Project files <span class="count">{recent.length}</span></h1>
        <div class="screen-actions">
          <button type="button" onClick={() => forget(null)} disabled={recent.length === 0}>Clear list</button>
          <button type="button" class="primary" onClick={() => onOpen(null)}>Open…</button>
        </div>
      </header>
      <p class="lead">Corvane projects (.crvp) you saved or opened on this computer. Double-click one in Files or drop it on the window to open it.</p>
      {recent.length === 0 ? (
        <div class="empty">
          <h2>No project files yet</h2>
          <p>In the editor, File › Save project keeps a design as a .crvp file. It shows up here with a preview.</p>
        </div>
      ) : (
        <ul class="cards">
          {recent.map((p) => {
            const [base, ext] = splitName(p.name);
            const thumb = thumbs[p.path];
            return (
              <li class={`card ${p.exists ? '' : 'missing'}`} key={p.path}>
                <button type="button" class="card-open" disabled={!p.exists} onDblClick={() => onOpen(p.path)} onClick={() => onOpen(p.path)}>
                  <div class="thumb">
                    {thumb?.svg ? <img alt="" src={svgDataUrl(thumb.svg)} /> : <span class="thumb-empty">{thumb?.error ?? (p.exists ? 'No preview yet' : '')}</span>}
                  </div>
                  <div class="card-section">{thumb?.section === 'hinge-box' || thumb?.section === 'hinge' ? 'Hinge box' : thumb?.section ?? ''}</div>
                  <div class="card-name"><span>{base}</span><span class="ext">{ext}</span></div>
                  <div class="card-folder" title={folderOf(p.path)}>{folderOf(p.path)}</div>
                  <div class="card-meta">
                    {p.exists ? `Edited ${relativeTime(p.modified ?? 0, now)} · ${formatSize(p.size ?? 0)}` : 'Moved or deleted'}
                  </div>
                </button>
                <button type="button" class="link card-forget" onClick={() => forget(p.path)}>Remove from the list</button>
              </li>
            );
          })}
        </ul>
      )}
      <h2 class="sub">Favorites</h2>
      {favourites.length > 0 ? (
        <ul class="favourites">{favourites.map((f) => (
          <li key={f.id}>
            <button type="button" class="link" disabled={!f.params} onClick={() => f.params && onFavourite(f)}>{f.name}</button>
          </li>
        ))}</ul>
      ) : <p class="hint">Designs and presets you mark as favourites appear here.</p>}
    </section>
  );
}

function Settings({ bridge, toaster, info, hostPrefs, setHostPrefs, prefs, savePrefs, onRecentChanged, updates }: {
  bridge: Bridge; toaster: Toaster; info: AppInfo | null; hostPrefs: HostPrefs | null; setHostPrefs(p: HostPrefs): void;
  prefs: ShellPrefs; savePrefs(p: ShellPrefs): void; onRecentChanged(): void; updates: ComponentChildren;
}) {
  const run = (command: string, args: Record<string, unknown> = {}, after?: () => void) =>
    bridge.invoke<HostPrefs>(command, args).then((answer) => {
      if (answer && typeof answer === 'object' && 'recentMax' in answer) setHostPrefs(answer);
      else bridge.invoke<HostPrefs>('get_prefs').then(setHostPrefs, () => {});
      after?.();
    }, (f) => toaster.show(failureMessage(f, 'Your settings could not be kept.'), 'err'));
  const p = hostPrefs;
  const recentMax = p && p.recentMax ? p.recentMax : 12;
  return (
    <section class="screen settings" data-testid="settings">
      <header class="screen-head"><h1>Settings</h1></header>
      <div class="setting-group">
        <h2>Export folder</h2>
        <p class={p?.exportDir ? 'setting-value path' : 'setting-value'} data-testid="export-dir">{p?.exportDir ?? 'No export folder: Export asks where to save each file.'}</p>
        <div class="row">
          <button type="button" onClick={() => run('choose_export_folder')}>Choose…</button>
          <button type="button" disabled={!p?.exportDir} onClick={() => run('set_export_prefs', { clearFolder: true, openAfterExport: p?.openAfterExport ?? false })}>Clear</button>
        </div>
        <label class="switch">
          <input type="checkbox" checked={p?.openAfterExport ?? false}
            onChange={(e) => run('set_export_prefs', { clearFolder: false, openAfterExport: (e.target as HTMLInputElement).checked })} />
          <span>Show the file in Files after exporting</span>
        </label>
      </div>
      <div class="setting-group">
        <h2>Project folder</h2>
        <p class={p?.homeDir ? 'setting-value path' : 'setting-value'}>{p?.homeDir ?? 'No project folder: Save and Open start where the last project was.'}</p>
        <div class="row">
          <button type="button" onClick={() => run('choose_project_folder')}>Choose…</button>
          <button type="button" disabled={!p?.homeDir} onClick={() => run('set_project_prefs', { clearFolder: true, recentMax: p?.recentMax ?? 0 })}>Clear</button>
        </div>
        <label class="inline">
          <span>Recent projects to keep</span>
          <select value={String(recentMax)} onChange={(e) => run('set_project_prefs', { clearFolder: false, recentMax: Number((e.target as HTMLSelectElement).value) }, onRecentChanged)}>
            {[5, 8, 12, 20, 30].map((n) => <option key={n} value={n}>{n}</option>)}
          </select>
        </label>
      </div>
      <div class="setting-group">
        <h2>Interface</h2>
        <label class="inline"><span>Theme</span>
          <select value={prefs.theme} onChange={(e) => savePrefs({ ...prefs, theme: (e.target as HTMLSelectElement).value as ShellPrefs['theme'] })}>
            <option value="system">Same as the system</option><option value="light">Light</option><option value="dark">Dark</option>
          </select></label>
        <label class="inline"><span>Interface size</span>
          <select value={String(prefs.uiZoom)} onChange={(e) => savePrefs({ ...prefs, uiZoom: Number((e.target as HTMLSelectElement).value) as ShellPrefs['uiZoom'] })}>
            {[90, 100, 110, 125].map((z) => <option key={z} value={z}>{z}%</option>)}
          </select></label>
        <label class="switch"><input type="checkbox" checked={prefs.reduceMotion} onChange={(e) => savePrefs({ ...prefs, reduceMotion: (e.target as HTMLInputElement).checked })} /><span>Reduce motion</span></label>
        <label class="switch"><input type="checkbox" checked={prefs.openLast} onChange={(e) => savePrefs({ ...prefs, openLast: (e.target as HTMLInputElement).checked })} /><span>Open the last project when Corvane starts</span></label>
      </div>
      {updates}
      <div class="setting-group">
        <h2>Account</h2>
        <p class="setting-value" data-testid="account-mode">Local mode: no online account</p>
        <p class="hint">This build works entirely on this computer. Designs, presets and settings stay here.</p>
      </div>
      <footer class="about" data-testid="footer">Corvane for Linux {info?.version ?? ''}</footer>
    </section>
  );
}

function Help() {
  return (
    <section class="screen" data-testid="help">
      <header class="screen-head"><h1>Help</h1></header>
      <p class="lead">Design a box in Design: change its size in the settings on the left, watch the checks, then export a cut file and save the project.</p>
      <table class="shortcuts"><tbody>
        {[['F1', 'Help'], ['Ctrl + ,', 'Settings'], ['Ctrl + Shift + B', 'Collapse or expand the sidebar'], ['Ctrl + O', 'Open a project'],
          ['?', 'Editor shortcuts (in Design)']].map(([k, v]) => <tr key={k}><th>{k}</th><td>{v}</td></tr>)}
      </tbody></table>
      <h2 class="sub">How to measure your kerf</h2>
      <p class="lead">The kerf is the width the laser burns away. Cut a 20 mm square from your sheet and measure it across with calipers:
        the kerf is 20 mm minus what you measure (19.85 mm means a kerf of 0.15 mm). Measure both ways; if they differ, switch on
        "Separate X and Y kerf" in Material. Set Thick to the measured thickness of the sheet, not the thickness on its label.</p>
    </section>
  );
}
