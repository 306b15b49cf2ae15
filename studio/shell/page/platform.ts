// The platform adapter: the one object through which every screen saves, exports, opens projects,
// reaches the account, checks for updates, opens links and routes. This build runs in local mode:
// the account and the web service answer that there is no online service.
import { type Bridge, toCommandError } from './bridge';
import { fileName } from './format';
import { hashRouter, type Router } from './router';
import { readUpdateState } from './updates';

export interface RecentProject {
  path: string;
  name: string;
  exists: boolean;
  modified: number | null;
  size: number | null;
}

export interface HostPrefs {
  exportDir: string | null;
  homeDir: string | null;
  lastDir: string | null;
  openAfterExport: boolean;
  recentFiles: string[];
  recentMax: number;
}

export interface OpenedProject {
  name: string;
  path: string;
  bytes: Uint8Array;
}

export interface SaveRequest {
  name: string;
  data: string | Uint8Array;
  mime: string;
  intent: 'export' | 'save';
  // A project file saved or opened before, written again without asking.
  path?: string | null;
}

export type SaveResult = { saved: true; path: string; message: string } | { saved: false; message: string };

export interface Platform {
  kind: 'desktop';
  // The desktop window opens project files dropped on it itself; the page takes them in a browser.
  opensDroppedProjects: boolean;
  capabilities: { trueScaleBed: boolean; jobFolder: boolean; recentFiles: boolean; offlineProjects: boolean; updater: boolean };
  fetch(path: string, options?: { method?: string; contentType?: string; body?: string }): Promise<Response>;
  saveFile(request: SaveRequest): Promise<SaveResult>;
  exportFile(request: unknown): Promise<Response>;
  // Import (`forImport`) also takes drawings from outside.
  openProject(forImport?: boolean): Promise<OpenedProject | null>;
  recentProjects(): Promise<RecentProject[]>;
  chooseFolder(): Promise<string | null>;
  auth: {
    session(): Promise<{ configured: boolean; user: null }>;
    signIn(): Promise<void>;
    signOut(): Promise<void>;
    onChange(listener: () => void): () => void;
    refresh(): void;
  };
  updates: { check(): Promise<{ version: string; notes: string } | null>; install(): Promise<void> };
  openExternal(url: string): Promise<void>;
  router: Router;
}

const SLICE = 32768;

export function base64FromBytes(bytes: Uint8Array): string {
  let text = '';
  for (let at = 0; at < bytes.length; at += SLICE)
    text += String.fromCharCode(...bytes.subarray(at, Math.min(at + SLICE, bytes.length)));
  return btoa(text);
}

export function bytesFromBase64(text: string): Uint8Array {
  const raw = atob(text);
  const bytes = new Uint8Array(raw.length);
  for (let i = 0; i < raw.length; i += 1) bytes[i] = raw.charCodeAt(i);
  return bytes;
}

export const isProjectPath = (path: string): boolean => /\.(crvp|corvane)$/i.test(path);

// A check: the new release's version and notes, nothing when up to date; a failed check throws its sentence.
async function checkForUpdate(bridge: Bridge): Promise<{ version: string; notes: string } | null> {
  const state = readUpdateState(await bridge.invoke('update_check'));
  if (state.phase === 'error') throw toCommandError({ kind: 'update', message: state.message ?? 'The update failed. Your current version is unchanged. Try again later.' });
  return state.phase === 'available' && state.info ? { version: state.info.version, notes: state.info.notes } : null;
}

export function createPlatform(bridge: Bridge, router: Router = hashRouter()): Platform {
  const listeners = new Set<() => void>();
  const notify = () => listeners.forEach((listener) => listener());

  const relay = async (path: string, options: { method?: string; contentType?: string; body?: string } = {}) => {
    const answer = await bridge.invoke<{ status: number; contentType?: string; body: string; base64?: boolean }>('api_request', {
      request: { method: options.method ?? 'GET', path, contentType: options.contentType ?? null, body: options.body ?? null },
    });
    const body: BodyInit = answer.base64 ? new Blob([bytesFromBase64(answer.body) as Uint8Array<ArrayBuffer>]) : answer.body;
    return new Response(body, { status: answer.status, headers: answer.contentType ? { 'content-type': answer.contentType } : {} });
  };

  return {
    kind: 'desktop',
    opensDroppedProjects: Boolean(window.webkit?.messageHandlers?.corvane),
    capabilities: { trueScaleBed: true, jobFolder: true, recentFiles: true, offlineProjects: true, updater: true },
    fetch: relay,
    async saveFile({ name, data, mime, intent, path }) {
      const bytes = typeof data === 'string' ? new TextEncoder().encode(data) : data;
      const answer = await bridge.invoke<{ path: string | null }>('save_file', {
        request: { name, data: base64FromBytes(bytes), mime, toExportFolder: intent === 'export', ...(path ? { path } : {}) },
      });
      if (!answer.path) return { saved: false, message: 'Not saved' };
      // A section's project (JSON) gets its editor's preview as its thumbnail; a Studio project (a zip) has its own.
      if (isProjectPath(answer.path) && mime === 'application/json')
        window.dispatchEvent(new CustomEvent('corvane-project-saved', { detail: { path: answer.path } }));
      return { saved: true, path: answer.path, message: `Saved ${fileName(answer.path)}` };
    },
    exportFile: (request) =>
      relay('/api/export', { method: 'POST', contentType: 'application/json', body: JSON.stringify(request) }),
    async openProject(forImport = false) {
      const file = await bridge.invoke<{ name: string; path: string; data: string } | null>('open_file', { path: null, ...(forImport ? { import: true } : {}) });
      return file ? { name: file.name, path: file.path, bytes: bytesFromBase64(file.data) } : null;
    },
    recentProjects: () => bridge.invoke<RecentProject[]>('recent_projects'),
    chooseFolder: async () => (await bridge.invoke<HostPrefs>('choose_export_folder')).exportDir,
    auth: {
      // Local mode has no account; `me` answers so, and any failure reads as signed out.
      async session() {
        try {
          await bridge.invoke('me');
        } catch {
          /* no online service in this build */
        }
        return { configured: true, user: null };
      },
      async signIn() {
        await bridge.invoke('sign_in');
        notify();
      },
      async signOut() {
        await bridge.invoke('sign_out').catch(() => {});
        notify();
      },
      onChange(listener) {
        listeners.add(listener);
        return () => listeners.delete(listener);
      },
      refresh: notify,
    },
    // The host's updater; a build without an online service answers that it has none.
    updates: {
      check: () => checkForUpdate(bridge),
      async install() {
        if (await checkForUpdate(bridge)) await bridge.invoke('update_install');
      },
    },
    async openExternal(url) {
      await bridge.invoke('open_external', { url });
    },
    router,
  };
}

let installed: Platform | null = null;

export function installPlatform(platform: Platform): void {
  installed = platform;
}

// The single accessor every screen uses.
export function platform(): Platform {
  if (!installed) throw toCommandError('The studio is still starting.');
  return installed;
}
