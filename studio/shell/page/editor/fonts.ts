// The fonts a font field offers: the engine's catalogue by category, then the maker's uploaded fonts.
// Asked for only when a panel has a font field.
import { useEffect, useState } from 'preact/hooks';
import type { Bridge } from '../bridge';
import type { FontChoice } from './dock';
import type { PanelSpec } from './engine';

interface Catalogue {
  fonts: { id: string; name: string; category: string }[];
  categories: { id: string; label: string }[];
}

export const MY_FONTS = 'My fonts';

// The catalogue's fonts under their categories' labels, then the uploaded ones.
export function fontChoices(catalogue: Catalogue, uploaded: readonly { id: string; name: string }[]): FontChoice[] {
  const label = new Map(catalogue.categories.map((c) => [c.id, c.label]));
  return [
    ...catalogue.fonts.map((f) => ({ id: f.id, name: f.name, category: label.get(f.category) ?? f.category })),
    ...uploaded.map((f) => ({ id: f.id, name: f.name, category: MY_FONTS })),
  ];
}

export function useFontChoices(bridge: Bridge, panels: readonly PanelSpec[]): FontChoice[] {
  const [fonts, setFonts] = useState<FontChoice[]>([]);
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
  }, [bridge, needed]);
  return fonts;
}
