// Opening a project: from the list, File › Open, Ctrl+O, an open request or the open-last preference;
// a favourite opens in the editor as one undoable step. A saved or opened file gets a thumbnail from
// the editor's preview once it holds still.
import type { RefObject } from 'preact';
import { useCallback, useEffect, useRef } from 'preact/hooks';
import type { Bridge } from './bridge';
import type { ShellState } from './boot';
import type { EditorHandle } from './editor/editor';
import { handOver, isStudioArchive, STUDIO_ELSEWHERE } from './editor/project';
import { bytesFromBase64, platform, type RecentProject } from './platform';
import { announceLocal, keepNewestThumbs, readRecord, readThumbs, THUMBS_KEY, writeRecord, type Favourite, type RecordStore, type Thumb } from './storage';
import type { Toaster } from './toasts';

export interface Opening {
  openProject(path: string | null): Promise<void>;
  openFavourite(favourite: Favourite): void;
}

interface Needs {
  bridge: Bridge;
  store: RecordStore;
  toaster: Toaster;
  toastError(failure: unknown, fallback: string): void;
  editor: RefObject<EditorHandle | null>;
  refreshRecent(): void;
  state: ShellState;
  openLast: boolean;
}

export function useOpening({ bridge, store, toaster, toastError, editor, refreshRecent, state, openLast }: Needs): Opening {
  const storeThumb = async (path: string, thumb: Thumb) => {
    const all = readThumbs(await readRecord(store, THUMBS_KEY, {}));
    const written = await writeRecord(store, THUMBS_KEY, keepNewestThumbs({ ...all, [path]: thumb }), announceLocal);
    if (!written.ok) toaster.show(written.message, 'err');
  };
  // The editor's preview, once it held still for two looks and 1.5 s had passed.
  const watchThumbnail = useCallback((path: string) => {
    const started = Date.now();
    let last = '';
    const look = () => {
      const svg = editor.current?.preview() ?? '';
      if (svg && svg === last && Date.now() - started >= 1500) {
        storeThumb(path, { svg, section: 'hinge', at: Date.now() });
        return;
      }
      last = svg;
      if (Date.now() - started < 20000) window.setTimeout(look, 500);
    };
    window.setTimeout(look, 500);
  }, []);

  const openProject = useCallback(async (path: string | null) => {
    try {
      const file = await bridge.invoke<{ path: string; name: string; data: string } | null>('open_file', { path });
      refreshRecent();
      if (!file) return;
      const bytes = bytesFromBase64(file.data);
      if (isStudioArchive(bytes)) {
        toaster.show(STUDIO_ELSEWHERE, 'err');
        return;
      }
      platform().router.navigate('/', { replace: true });
      for (let i = 0; i < 50 && !editor.current; i += 1) await new Promise((r) => setTimeout(r, 100));
      await editor.current?.openBytes(file.name, file.path, bytes);
      watchThumbnail(file.path);
    } catch (failure) {
      if (!handOver(failure, toaster)) toastError(failure, 'That file could not be opened.');
      refreshRecent();
    }
  }, [bridge]);

  const openFavourite = useCallback((favourite: Favourite) => {
    platform().router.navigate('/');
    if (favourite.params) editor.current?.applyRecord(favourite.params, `Opened “${favourite.name}”.`);
  }, []);

  useEffect(() => {
    const saved = (e: Event) => {
      refreshRecent();
      const path = (e as CustomEvent<{ path: string }>).detail?.path;
      if (path) watchThumbnail(path);
    };
    window.addEventListener('corvane-project-saved', saved);
    return () => window.removeEventListener('corvane-project-saved', saved);
  }, []);
  useOpenRequests(bridge, state, openLast, openProject);
  return { openProject, openFavourite };
}

// Open requests, once the workspace is ready; the first time, with "open last" on, the newest file of
// the list when no request waits.
function useOpenRequests(bridge: Bridge, state: ShellState, openLast: boolean, openProject: (path: string) => Promise<void>) {
  const firstRequest = useRef(true);
  useEffect(() => {
    if (state !== 'ready') return undefined;
    const take = () =>
      bridge.invoke<string | null>('take_open_request').then((path) => (path ? openProject(path) : undefined), () => {});
    if (firstRequest.current) {
      firstRequest.current = false;
      if (openLast) {
        bridge.invoke<string | null>('take_open_request').then(async (path) => {
          if (path) return openProject(path);
          const list = await bridge.invoke<RecentProject[]>('recent_projects').catch(() => []);
          const first = list.find((p) => p.exists);
          if (first) return openProject(first.path);
          return undefined;
        }, () => {});
      } else take();
    }
    return bridge.listen('open-file-request', take);
  }, [state]);
}
