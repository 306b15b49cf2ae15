// What the shell does to the whole window: its look (the shell's zoom and theme with the editor's
// interface size and reduce-motion choice), its shortcuts, links opened outside, and the online state.
import { useEffect, useState } from 'preact/hooks';
import type { Bridge } from './bridge';
import { DEFAULT_EDITOR_PREFS, EDITOR_PREFS_EVENT, motionReduced, rootFontSize, systemReducesMotion, type EditorPrefs } from './editor/prefs';
import { platform } from './platform';
import type { ShellPrefs } from './storage';
import type { Toaster } from './toasts';

export function useWindowLook(bridge: Bridge, prefs: ShellPrefs) {
  const [editorLook, setEditorLook] = useState<Pick<EditorPrefs, 'uiSize' | 'reduceMotion'>>(DEFAULT_EDITOR_PREFS);
  useEffect(() => {
    const load = () => bridge.invoke<{ editor?: EditorPrefs }>('prefs_load').then(
      (loaded) => loaded.editor && setEditorLook({ uiSize: loaded.editor.uiSize, reduceMotion: loaded.editor.reduceMotion }), () => {});
    load();
    window.addEventListener(EDITOR_PREFS_EVENT, load);
    return () => window.removeEventListener(EDITOR_PREFS_EVENT, load);
  }, [bridge]);
  useEffect(() => {
    document.documentElement.style.fontSize = `${rootFontSize(prefs.uiZoom, editorLook.uiSize)}%`;
    document.documentElement.dataset.theme = prefs.theme;
    document.documentElement.classList.toggle('reduce-motion', motionReduced(prefs.reduceMotion || editorLook.reduceMotion, systemReducesMotion()));
  }, [prefs, editorLook]);
}

export interface ShellKeys {
  ready: boolean;
  // The editor is the section on screen (it has its own Ctrl+O).
  inEditor: boolean;
  help(): void;
  settings(): void;
  toggleSidebar(): void;
  open(): void;
}

// Shell shortcuts, links and the online state; answers whether the window is offline. Re-registered
// on every render, so each key acts on what is on screen now.
export function useShellEvents(keysFor: ShellKeys, toaster: Toaster, toastError: (failure: unknown, fallback: string) => void): boolean {
  const [offline, setOffline] = useState(!navigator.onLine);
  useEffect(() => {
    const keys = (e: KeyboardEvent) => {
      if (!keysFor.ready) return;
      const mod = e.ctrlKey || e.metaKey;
      const act = e.key === 'F1' ? keysFor.help
        : mod && e.key === ',' ? keysFor.settings
        : mod && e.shiftKey && e.key.toLowerCase() === 'b' ? keysFor.toggleSidebar
        : mod && e.key.toLowerCase() === 'o' && !keysFor.inEditor ? keysFor.open
        : null;
      if (!act) return;
      e.preventDefault();
      act();
    };
    const links = (e: MouseEvent) => {
      const link = (e.target as HTMLElement | null)?.closest?.('a');
      const href = link?.getAttribute('href');
      if (!link || !href || href.startsWith('#') || href.startsWith('blob:') || href.startsWith('data:') || link.hasAttribute('download')) return;
      e.preventDefault();
      if (/^https?:\/\//i.test(href)) platform().openExternal(href).catch(() => toaster.show('Corvane opens its own pages only.', 'err'));
      else platform().openExternal(href).catch((f) => toastError(f, 'Corvane opens its own pages only.'));
    };
    const online = () => setOffline(!navigator.onLine);
    window.addEventListener('keydown', keys);
    document.addEventListener('click', links);
    window.addEventListener('online', online);
    window.addEventListener('offline', online);
    return () => {
      window.removeEventListener('keydown', keys);
      document.removeEventListener('click', links);
      window.removeEventListener('online', online);
      window.removeEventListener('offline', online);
    };
  });
  return offline;
}
