// The editor's dialogs: Reset all, the preset dialogs and the gallery, the first-export notice, more
// export formats, my materials, the settings, sharing, the living hinge guide and the keyboard shortcuts.
import type { Bridge } from '../bridge';
import type { Toaster } from '../toasts';
import type { Design } from './design';
import type { Params, SectionEngine } from './engine';
import { BatchDialog } from './batch_dialog';
import { ExportOptions } from './export';
import type { Exporting } from './exporting';
import type { Favourites, MyPresets } from './local_records';
import { materialChange, MyMaterials } from './materials';
import { LibraryDialog } from './library_dialog';
import { Modal } from './modal';
import { makePreset, renamePreset, savedMessage, withoutPreset, withPreset, type Preset } from './presets';
import { PresetThumb } from './preset_thumb';
import { groupBy } from './section';
import type { EditorSettings } from './settings';
import { SettingsDialog } from './settings_dialog';
import { ShareDialog } from './share_dialog';
import { SHORTCUTS } from './shortcuts';

export type Dialog = null | 'hinge-guide' | 'reset' | 'preset' | 'presets' | 'gallery' | 'library' | 'batch' | 'export' | 'first-export' | 'shortcuts' | 'settings' | 'materials' | 'share' | { rename: Preset };

interface Props {
  dialog: Exclude<Dialog, null>;
  show(dialog: Dialog): void;
  bridge: Bridge;
  engine: SectionEngine;
  toaster: Toaster;
  design: Design;
  params: Params;
  settings: EditorSettings;
  presets: MyPresets;
  favourites: Favourites;
  exporting: Exporting;
  onResetAll(): void;
}

export function EditorDialog(props: Props) {
  const { dialog, show, bridge, toaster, design, settings, exporting } = props;
  const close = () => show(null);
  if (dialog === 'reset')
    return (
      <Modal title="Reset all" onClose={close}>
        <p>Reset every setting to its default? Your text or model stays. You can undo this.</p>
        <div class="dialog-actions"><button type="button" onClick={close}>Cancel</button><button type="button" class="primary" onClick={props.onResetAll}>Reset</button></div>
      </Modal>
    );
  if (dialog === 'preset' || typeof dialog === 'object') return <PresetNameDialog {...props} renaming={typeof dialog === 'object' ? dialog.rename : null} close={close} />;
  if (dialog === 'presets') return <PresetsDialog {...props} close={close} />;
  if (dialog === 'gallery') return <GalleryDialog {...props} close={close} />;
  if (dialog === 'library') return <LibraryDialog {...props} close={close} />;
  if (dialog === 'batch') return <BatchDialog engine={props.engine} toaster={toaster} settled={design.settled} close={close} />;
  if (dialog === 'first-export')
    return (
      <Modal title="Export" onClose={close}>
        <p><strong>Before the first cut:</strong> check the material's thickness and kerf in Material, and cut the small kerf test square first, so joints fit.</p>
        <p><a href="#/help" onClick={close}>How to measure your kerf</a></p>
        <div class="dialog-actions"><button type="button" class="primary" onClick={() => {
          close();
          exporting.noticeRead();
        }}>Got it</button></div>
      </Modal>
    );
  if (dialog === 'export')
    return (
      <Modal title="Export" onClose={close}>
        <p class="hint">Cut files go to your export folder, or Corvane asks where to save each one.</p>
        <ExportOptions bridge={bridge} sheets={design.layout.arranged?.sheets ?? []} machines={design.catalogue.choices?.machines ?? []} units={settings.units}
          preferredMachine={settings.preferredMachine} onError={(text) => toaster.show(text, 'err')} onExport={(request) => {
            close();
            exporting.exportFile(false, request);
          }} onPartsList={props.engine.partsList ? () => {
            close();
            exporting.exportPartsList();
          } : undefined} />
      </Modal>
    );
  if (dialog === 'materials')
    return <MyMaterials bridge={bridge} toaster={toaster} params={props.params} units={settings.units} choices={design.catalogue.choices}
      onUse={async (id) => design.onField(await materialChange(bridge, id))} onClose={close} />;
  if (dialog === 'hinge-guide') return <HingeGuide close={close} />;
  if (dialog === 'share') return <ShareDialog bridge={bridge} engine={props.engine} toaster={toaster} design={design} params={props.params} close={close} />;
  if (dialog === 'settings') return <SettingsDialog bridge={bridge} toaster={toaster} settings={settings} machines={design.catalogue.choices?.machines ?? []} onClose={close} />;
  return (
    <Modal title="Keyboard shortcuts" onClose={close}>
      <table class="shortcuts"><tbody>
        {SHORTCUTS.map(([k, v]) => <tr key={k}><th>{k}</th><td>{v}</td></tr>)}
      </tbody></table>
    </Modal>
  );
}

type Closing = Props & { close(): void };

function PresetNameDialog({ engine, params, presets, renaming, close }: Closing & { renaming: Preset | null }) {
  return (
    <Modal title={renaming ? `Rename ${engine.noun}` : 'Save as preset'} onClose={close}>
      {renaming ? null : <p class="hint">Keep these settings to start from later. They appear under My presets on the start page, and in your account when you are signed in.</p>}
      <form onSubmit={(e) => {
        e.preventDefault();
        const name = String(new FormData(e.target as HTMLFormElement).get('name') ?? '');
        if (renaming) presets.store(renamePreset(presets.presets, renaming.id, name), 'Preset renamed');
        else {
          const preset = makePreset(engine.product, name, params, crypto.randomUUID(), new Date());
          presets.store(withPreset(presets.presets, preset), savedMessage(preset.name));
        }
        close();
      }}>
        <input name="name" maxLength={60} autoFocus defaultValue={renaming?.name ?? ''} aria-label="Name" />
        <div class="dialog-actions"><button type="button" onClick={close}>Cancel</button><button type="submit" class="primary">{renaming ? 'Rename' : 'Save preset'}</button></div>
      </form>
    </Modal>
  );
}

function PresetsDialog({ design, presets, favourites, show, close }: Closing) {
  const list = presets.presets;
  return (
    <Modal title="My presets" onClose={close}>
      {list.length === 0 ? <p class="hint">No presets yet. Save as preset keeps the settings you have now.</p> : null}
      <ul class="preset-list">
        {list.map((p) => (
          <li key={p.id}>
            <button type="button" class="link preset-name" onClick={() => {
              design.startFrom(p.params, `Opened “${p.name}”.`, 'That preset could not be read.');
              close();
            }}>{p.name}</button>
            <button type="button" class="icon-button" aria-pressed={favourites.isFavourite(p.id)}
              title={favourites.isFavourite(p.id) ? 'Remove from favourites' : 'Add to favourites'}
              aria-label={`Favourite ${p.name}`} onClick={() => favourites.toggle(p)}>{favourites.isFavourite(p.id) ? '★' : '☆'}</button>
            <button type="button" class="link" onClick={() => show({ rename: p })}>Rename</button>
            <button type="button" class="link danger" onClick={() => presets.store(withoutPreset(list, p.id), 'Preset deleted')}>Delete</button>
          </li>
        ))}
      </ul>
    </Modal>
  );
}

function GalleryDialog({ engine, design, close }: Closing) {
  return (
    <Modal title="Preset gallery" onClose={close} wide>
      <div class="gallery">
        {groupBy(design.catalogue.gallery, (p) => p.group).map(([group, list]) => (
          <section key={group}>
            <h3>{group}</h3>
            <ul class="gallery-grid">
              {list.map((p) => (
                <li key={p.id}>
                  <button type="button" class="gallery-card" title={p.note} onClick={() => {
                    close();
                    design.startFrom(p.params, `${p.name}.`, 'That preset could not be read.');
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
}

function HingeGuide({ close }: { close(): void }) {
  return (
    <Modal title="Living hinge guide" onClose={close}>
      <p>A living hinge is a field of short cuts that lets a flat sheet bend. Each thin bar between the cuts twists a little; together they turn a corner.</p>
      <ul>
        <li>Plywood and MDF of 3 mm bend well; acrylic cracks unless the bars are long and the bend is gentle.</li>
        <li>A smaller pitch (cuts closer together) bends tighter but makes the part weaker and slower to cut.</li>
        <li>Longer cuts and more of them per column make the hinge softer; leave whole bridges between the cuts so it holds together.</li>
        <li>Cut the small kerf test square first and set the kerf in Material, so the box's joints fit around the hinge.</li>
        <li>Bend slowly along the cuts, away from the burnt side; a little warmth or moisture helps thicker wood.</li>
      </ul>
      <div class="dialog-actions"><button type="button" class="primary" onClick={close}>Got it</button></div>
    </Modal>
  );
}
