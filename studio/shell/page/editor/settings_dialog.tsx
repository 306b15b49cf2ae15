// The editor settings dialog: measurements, the 3D view, autosave, Reset all's question, keep setup,
// interface size, reduce motion and the preferred machine. Changes apply straight away.
import { useState } from 'preact/hooks';
import { failureMessage, type Bridge } from '../bridge';
import type { Toaster } from '../toasts';
import type { Machine } from './engine';
import { MachineSetting } from './export';
import { Modal } from './modal';
import { DEFAULT_EDITOR_PREFS, motionReduced, systemReducesMotion, type EditorPrefs } from './prefs';
import type { EditorSettings } from './settings';

type Switch = 'dims3d' | 'autosave' | 'confirmReset' | 'keepSetup';

export function SettingsDialog({ bridge, toaster, settings, machines, onClose }: {
  bridge: Bridge; toaster: Toaster; settings: EditorSettings; machines: Machine[]; onClose(): void;
}) {
  const { prefs, units, savePrefs, preferredMachine } = settings;
  // Bumped by "Reset these settings" so the machine setting reads the reset export settings.
  const [machineKey, setMachineKey] = useState(0);
  const chosen = (e: Event) => (e.target as HTMLSelectElement).value;
  const switchSetting = (key: Switch, label: string) => (
    <label class="switch"><input type="checkbox" data-testid={`settings-${key}`} checked={prefs[key]}
      onChange={(e) => savePrefs({ [key]: (e.target as HTMLInputElement).checked })} />
      <span>{label}</span></label>
  );
  const resetSettings = () => {
    savePrefs(DEFAULT_EDITOR_PREFS);
    settings.chooseUnits('mm');
    bridge.invoke('export_settings_save', { settings: {}, ...(preferredMachine ? { preferredMachine } : {}) }).then(
      () => {
        setMachineKey((k) => k + 1);
        toaster.show('Settings reset to the defaults');
      },
      (failure) => toaster.show(failureMessage(failure, 'The export settings could not be reset.'), 'err'),
    );
  };
  return (
    <Modal title="Settings" onClose={onClose}>
      <p class="hint">These settings are kept in this browser. Changes apply straight away.</p>
      <div class="settings-form">
        <label class="inline"><span>Measurements</span>
          <select value={units} onChange={(e) => settings.chooseUnits(chosen(e) === 'in' ? 'in' : 'mm')}>
            <option value="mm">Millimetres</option>
            <option value="in">Inches</option>
          </select>
        </label>
        <label class="inline"><span>Decimals in 3D</span>
          <select data-testid="settings-decimals" value={String(prefs.decimals)}
            onChange={(e) => savePrefs({ decimals: Number(chosen(e)) as EditorPrefs['decimals'] })}>
            {[0, 1, 2].map((d) => <option key={d} value={d}>{d}</option>)}
          </select>
        </label>
        <label class="inline"><span>3D views</span>
          <select data-testid="settings-quad" value={prefs.quad ? 'four' : 'one'} onChange={(e) => savePrefs({ quad: chosen(e) === 'four' })}>
            <option value="one">One view</option>
            <option value="four">Four views</option>
          </select>
        </label>
        <label class="inline"><span>Shading</span>
          <select data-testid="settings-shade" value={prefs.shade} onChange={(e) => savePrefs({ shade: chosen(e) === 'edges' ? 'edges' : 'shaded' })}>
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
          <select data-testid="settings-uiSize" value={prefs.uiSize} onChange={(e) => savePrefs({ uiSize: chosen(e) as EditorPrefs['uiSize'] })}>
            <option value="compact">Compact</option>
            <option value="normal">Normal</option>
            <option value="large">Large</option>
          </select>
        </label>
        <label class="switch"><input type="checkbox" data-testid="settings-reduceMotion" checked={motionReduced(prefs.reduceMotion, systemReducesMotion())}
          onChange={(e) => savePrefs({ reduceMotion: (e.target as HTMLInputElement).checked })} />
          <span>Reduce motion</span></label>
        <MachineSetting key={machineKey} bridge={bridge} machines={machines} units={units} onError={(text) => toaster.show(text, 'err')} />
      </div>
      <div class="dialog-actions">
        <button type="button" onClick={resetSettings}>Reset these settings</button>
        <button type="button" class="primary" onClick={onClose}>Done</button>
      </div>
    </Modal>
  );
}
