// The preset library's list: a search over name, note, category and tags, a filter (every design,
// favourites, recently used, one category) and a sort (the generator's own order or by name; recent
// presets come newest first).

export interface LibraryPreset {
  id: string;
  name: string;
  note: string;
  group: string;
  tags?: string[];
}

export type LibrarySort = 'curated' | 'name';

export interface LibraryQuery {
  text: string;
  // "all", "favourites", "recent", or "category:<name>".
  filter: string;
  sort: LibrarySort;
}

export const searchLabel = (count: number) => `Search ${count} presets`;

export const presetToast = (name: string) => `Preset “${name}”. Ctrl+Z returns to your last design.`;

// The categories in the order their first preset comes.
export function libraryCategories(presets: readonly LibraryPreset[]): string[] {
  return [...new Set(presets.map((p) => p.group).filter((g) => g !== ''))];
}

// Every word of the search is found in the preset's name, note, category or tags.
function matches(preset: LibraryPreset, text: string): boolean {
  const words = text.toLowerCase().split(/\s+/).filter(Boolean);
  const haystack = [preset.name, preset.note, preset.group, ...(preset.tags ?? [])].join(' ').toLowerCase();
  return words.every((word) => haystack.includes(word));
}

export function libraryView(presets: readonly LibraryPreset[], query: LibraryQuery, favourites: readonly string[],
  recent: readonly string[]): LibraryPreset[] {
  const category = query.filter.startsWith('category:') ? query.filter.slice('category:'.length) : null;
  const kept = presets.filter((p) => matches(p, query.text) &&
    (query.filter === 'favourites' ? favourites.includes(p.id)
      : query.filter === 'recent' ? recent.includes(p.id)
        : category === null || p.group === category));
  if (query.filter === 'recent') return kept.sort((a, b) => recent.indexOf(a.id) - recent.indexOf(b.id));
  if (query.sort === 'name') return kept.sort((a, b) => a.name.localeCompare(b.name));
  return kept;
}
