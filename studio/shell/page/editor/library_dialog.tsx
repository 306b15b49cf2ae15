// The preset library: search, a filter by favourites, recent presets or category, a sort, and the
// engine's drawing of each preset. Applying one keeps the maker's material and sheet and is one undoable
// step; the preset goes first in the recent list.
import { useRef, useState } from 'preact/hooks';
import { failureMessage, type Bridge } from '../bridge';
import { bridgeStore, type RecordStore } from '../storage';
import type { Toaster } from '../toasts';
import type { Design } from './design';
import type { Params, SectionEngine, SectionPreset } from './engine';
import { favouritesKey, recentKey, toggleKey, withRecent } from './key_lists';
import { libraryCategories, libraryView, presetToast, searchLabel, type LibrarySort } from './library';
import { useKeyList } from './local_records';
import { Modal } from './modal';
import { PresetThumb } from './preset_thumb';

export function LibraryDialog({ bridge, engine, toaster, design, params, close }: {
  bridge: Bridge; engine: SectionEngine; toaster: Toaster; design: Design; params: Params; close(): void;
}) {
  const store = useRef<RecordStore>(bridgeStore(bridge)).current;
  const favourites = useKeyList(store, favouritesKey(engine.product), toaster);
  const recent = useKeyList(store, recentKey(engine.product), toaster);
  const [text, setText] = useState('');
  const [filter, setFilter] = useState('all');
  const [sort, setSort] = useState<LibrarySort>('curated');
  const presets = design.catalogue.gallery;
  const shown = libraryView(presets, { text, filter, sort }, favourites.keys, recent.keys);

  const apply = async (preset: SectionPreset) => {
    close();
    try {
      const merged = await engine.merge(preset.params);
      const variant = await bridge.invoke<Params>('design_keep_setup', { previous: params, next: merged });
      design.apply(variant, true);
      toaster.show(presetToast(preset.name));
      recent.change((list) => withRecent(list, preset.id));
    } catch (failure) {
      toaster.show(failureMessage(failure, 'That preset could not be read.'), 'err');
    }
  };
  return (
    <Modal title="Presets" onClose={close} wide>
      <div class="library-bar">
        <input type="search" placeholder={searchLabel(presets.length)} aria-label={searchLabel(presets.length)} value={text} autoFocus
          data-testid="library-search" onInput={(e) => setText((e.target as HTMLInputElement).value)} />
        <select aria-label="Show" value={filter} data-testid="library-filter" onChange={(e) => setFilter((e.target as HTMLSelectElement).value)}>
          <option value="all">All designs</option>
          <option value="favourites">Favourites</option>
          <option value="recent">Recent</option>
          {libraryCategories(presets).map((c) => <option key={c} value={`category:${c}`}>{c}</option>)}
        </select>
        <select aria-label="Sort" value={sort} disabled={filter === 'recent'} onChange={(e) => setSort((e.target as HTMLSelectElement).value as LibrarySort)}>
          <option value="curated">Suggested order</option>
          <option value="name">By name</option>
        </select>
      </div>
      <div class="gallery">
        {shown.length === 0 ? <p class="hint">{filter === 'favourites' ? 'No favourites yet: mark a preset with its star.' : 'No preset matches.'}</p> : null}
        <ul class="gallery-grid">
          {shown.map((p) => {
            const starred = favourites.keys.includes(p.id);
            return (
              <li key={p.id} class="library-item">
                <button type="button" class="gallery-card" title={p.note} data-preset={p.id} onClick={() => apply(p as SectionPreset)}>
                  <PresetThumb engine={engine} id={p.id} />
                  <span class="gallery-name">{p.name}</span>
                  <span class="gallery-note">{p.note}</span>
                </button>
                <button type="button" class="icon-button library-star" aria-pressed={starred} aria-label={`Favourite ${p.name}`}
                  title={starred ? 'Remove from favourites' : 'Add to favourites'}
                  onClick={() => favourites.change((list) => toggleKey(list, p.id))}>{starred ? '★' : '☆'}</button>
              </li>
            );
          })}
        </ul>
      </div>
    </Modal>
  );
}
