// The fonts a font field offers: the engine's catalogue by category, then the maker's uploaded fonts,
// with what the picker does with them (previews of the design's text, upload and removal). Asked for
// only when a panel has a font field.
import { useEffect, useMemo, useState } from 'preact/hooks';
import { type Bridge, failureMessage } from '../bridge';
import { base64FromBytes } from '../platform';
import type { FontChoice } from './dock';
import type { Toaster } from '../toasts';
import type { PanelSpec } from './engine';

interface Catalogue {
  fonts: { id: string; name: string; category: string; note?: string; thin?: boolean }[];
  categories: { id: string; label: string }[];
}

export const MY_FONTS = 'My fonts';
const MAX_FONT_BYTES = 20 * 1024 * 1024;

// The catalogue's fonts under their categories' labels, then the uploaded ones.
export function fontChoices(catalogue: Catalogue, uploaded: readonly { id: string; name: string }[]): FontChoice[] {
  const label = new Map(catalogue.categories.map((c) => [c.id, c.label]));
  return [
    ...catalogue.fonts.map((f) => ({
      id: f.id, name: f.name, category: label.get(f.category) ?? f.category, ...(f.note ? { note: f.note } : {}), ...(f.thin ? { thin: true } : {}),
    })),
    ...uploaded.map((f) => ({ id: f.id, name: f.name, category: MY_FONTS, uploaded: true })),
  ];
}

// The text a picker previews: white space collapsed, the first 28 characters, "Aa" when empty.
export function previewText(text: unknown): string {
  const collapsed = typeof text === 'string' ? text.replace(/\s+/g, ' ').trim() : '';
  return collapsed ? Array.from(collapsed).slice(0, 28).join('') : 'Aa';
}

// The fonts whose name, note or category holds every word of the search, in their order.
export function searchFonts(fonts: readonly FontChoice[], query: string): FontChoice[] {
  const words = query.toLowerCase().split(/\s+/).filter(Boolean);
  return fonts.filter((f) => {
    const haystack = `${f.name} ${f.note ?? ''} ${f.category ?? ''}`.toLowerCase();
    return words.every((word) => haystack.includes(word));
  });
}

export interface FontPreview {
  pathData: string;
  width: number;
  height: number;
  // The characters of the text the font has no letter for.
  missing: string[];
}

// What one font lacks of a text: its characters without a glyph and the tag of a script it does not
// cover; `rank` is its place when the fonts that set the whole text come first.
export interface FontCoverage {
  missing: string[];
  tag?: string;
  rank: number;
}

// The tag that makes the picker offer the maker's own fonts first.
export const UPLOAD_FOR_SCRIPT = 'Upload a font for this script';

// The engine's answer by font id, each with its place in the engine's order.
export function coverageById(answer: { fonts: { id: string; missing?: string[]; tag?: string }[] }): Map<string, FontCoverage> {
  return new Map(answer.fonts.map((f, rank) => [f.id, { missing: f.missing ?? [], ...(f.tag ? { tag: f.tag } : {}), rank }]));
}

// The fonts in the engine's order (those that set the whole text first); fonts it did not answer keep
// their place after them.
export function byCoverage(fonts: readonly FontChoice[], coverage: ReadonlyMap<string, FontCoverage> | null): FontChoice[] {
  if (!coverage) return [...fonts];
  const rank = (f: FontChoice) => coverage.get(f.id)?.rank ?? Number.MAX_SAFE_INTEGER;
  return fonts.map((f, at) => ({ f, at })).sort((a, b) => rank(a.f) - rank(b.f) || a.at - b.at).map(({ f }) => f);
}

export interface FontTools {
  preview(id: string, text: string): Promise<FontPreview | null>;
  // What each of the fonts lacks of the text; null when the engine could not say.
  coverage(text: string, ids: readonly string[]): Promise<Map<string, FontCoverage> | null>;
  // A toast for what the picker did (added, removed, refused).
  notify(text: string, kind?: 'ok' | 'err'): void;
  // The added font, or the sentence that says why not.
  upload(file: File): Promise<{ id: string; message: string } | { error: string }>;
  remove(id: string): Promise<void>;
}

export function useFonts(bridge: Bridge, panels: readonly PanelSpec[], toaster: Toaster): { fonts: FontChoice[]; tools: FontTools } {
  const [fonts, setFonts] = useState<FontChoice[]>([]);
  const [version, setVersion] = useState(0);
  const needed = panels.some((panel) => panel.fields.some((field) => field.kind === 'font'));
  useEffect(() => {
    if (!needed) return undefined;
    let alive = true;
    Promise.all([
      bridge.invoke<Catalogue>('font_catalogue'),
      bridge.invoke<{ id: string; name: string }[]>('font_list').catch(() => []),
    ]).then(([catalogue, uploaded]) => alive && setFonts(fontChoices(catalogue, uploaded)), () => {});
    return () => {
      alive = false;
    };
  }, [bridge, needed, version]);
  const tools = useMemo<FontTools>(() => {
    const previews = new Map<string, Promise<FontPreview | null>>();
    return {
      preview(id, text) {
        const key = `${id}\u0000${text}`;
        if (!previews.has(key))
          previews.set(key, bridge.invoke<FontPreview>('text_layout', { text, font: id, size: 10 }).catch(() => null));
        return previews.get(key)!;
      },
      coverage: (text, ids) => bridge.invoke<{ fonts: { id: string; missing: string[]; tag?: string }[] }>('font_coverage', { text, fonts: ids })
        .then(coverageById, () => null),
      notify: (text, kind) => void toaster.show(text, kind),
      async upload(file) {
        if (file.size > MAX_FONT_BYTES) return { error: 'That font file is larger than 20 MB' };
        try {
          const data = base64FromBytes(new Uint8Array(await file.arrayBuffer()));
          const added = await bridge.invoke<{ id: string; message: string }>('font_upload', { fileName: file.name, data });
          setVersion((v) => v + 1);
          return added;
        } catch (failure) {
          return { error: failureMessage(failure, 'Could not read that font') };
        }
      },
      async remove(id) {
        await bridge.invoke('font_delete', { id });
        for (const key of previews.keys()) if (key.startsWith(`${id}\u0000`)) previews.delete(key);
        setVersion((v) => v + 1);
      },
    };
  }, [bridge, toaster]);
  return { fonts, tools };
}
