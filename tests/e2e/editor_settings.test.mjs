// The editor settings dialog (3D view options, interface size, reduce motion, the preferred machine),
// "keep setup" when a preset starts a new design, and the export dialog's switches with the export
// history entry they leave.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { screenshot, startStudio } from './harness.mjs';

let studio;
let call;

before(async () => {
  studio = await startStudio({
    prefs: (home) => {
      fs.mkdirSync(path.join(home, 'exports'), { recursive: true });
      return { exportDir: path.join(home, 'exports') };
    },
  });
  call = async (name, args = {}) => {
    const envelope = await studio.command(name, args);
    assert.ok('ok' in envelope, `${name} answered ${JSON.stringify(envelope).slice(0, 300)}`);
    return envelope.ok;
  };
});

after(async () => {
  await studio?.close();
});

// What `read` answers once it equals `expected`, waiting up to 5 s for saves and loads on their way.
async function settlesTo(read, expected, what) {
  let value;
  for (let i = 0; i < 50; i++) {
    value = await read();
    if (JSON.stringify(value) === JSON.stringify(expected)) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.deepEqual(value, expected, what);
}

const rootFontSize = (page) => page.evaluate(() => document.documentElement.style.fontSize);
const settingsDialog = async (page) => {
  await page.getByRole('button', { name: 'Editor settings' }).click();
  return page.getByRole('dialog', { name: 'Settings' });
};

test('settings: interface size, reduce motion, the 3D options and the preferred machine apply and are kept', async () => {
  const page = await studio.openEditor();
  let dialog = await settingsDialog(page);
  await dialog.getByTestId('settings-uiSize').selectOption('large');
  await page.waitForFunction(() => document.documentElement.style.fontSize === '115%', null, { timeout: 5000 });
  await dialog.getByTestId('settings-reduceMotion').check();
  await page.waitForFunction(() => document.documentElement.classList.contains('reduce-motion'), null, { timeout: 5000 });
  // Any transition of the page, even one set on the element itself, is switched off.
  const transition = await page.evaluate(() => {
    const probe = document.createElement('div');
    probe.style.transition = 'opacity 2s';
    probe.style.animation = 'spin 2s infinite';
    document.body.appendChild(probe);
    const style = getComputedStyle(probe);
    const durations = [style.transitionDuration, style.animationName];
    probe.remove();
    return durations;
  });
  assert.deepEqual(transition, ['0s', 'none']);
  await dialog.getByTestId('settings-decimals').selectOption('2');
  await dialog.getByTestId('settings-quad').selectOption('one');
  await dialog.getByTestId('settings-shade').selectOption('edges');
  const machineSaved = page.waitForRequest('**/command/export_settings_save');
  await dialog.getByTestId('settings-machine').selectOption('k40');
  await machineSaved;
  await screenshot(page, 'editor-settings.png');
  await dialog.getByRole('button', { name: 'Done' }).click();

  await page.getByRole('tab', { name: '3D' }).click();
  await page.getByTestId('viewer-dims').filter({ hasText: /^\d+\.\d\d × \d+\.\d\d × \d+\.\d\d mm$/ }).waitFor({ timeout: 5000 });
  await screenshot(page, 'editor-3d-edges.png');
  await page.getByRole('tab', { name: 'Sheets' }).click();

  await settlesTo(async () => (await call('prefs_load')).machineId, 'k40', 'the preferred machine');
  await settlesTo(async () => {
    const kept = await call('export_settings_load', { preferredMachine: 'k40' });
    return [kept.machine, kept.bedW, kept.bedH];
  }, ['k40', 300, 200], 'the export settings follow the machine');
  await page.getByRole('button', { name: 'More…' }).click();
  await settlesTo(() => page.getByRole('dialog', { name: 'Export' }).getByTestId('export-machine').inputValue(), 'k40', 'the export dialog opens on it');
  await page.getByRole('dialog', { name: 'Export' }).getByRole('button', { name: 'Close' }).click();

  // Kept across a reload; "Reset these settings" brings the defaults back.
  await page.reload();
  await page.getByTestId('layout-canvas').waitFor({ timeout: 15000 });
  await page.waitForFunction(() => document.documentElement.style.fontSize === '115%', null, { timeout: 5000 });
  assert.ok(await page.evaluate(() => document.documentElement.classList.contains('reduce-motion')));
  dialog = await settingsDialog(page);
  await settlesTo(() => dialog.getByTestId('settings-decimals').inputValue(), '2');
  await settlesTo(() => dialog.getByTestId('settings-shade').inputValue(), 'edges');
  await dialog.getByRole('button', { name: 'Reset these settings' }).click();
  await page.locator('.toast-text', { hasText: 'Settings reset to the defaults' }).waitFor({ timeout: 5000 });
  await page.waitForFunction(() => document.documentElement.style.fontSize === '100%', null, { timeout: 5000 });
  assert.equal(await page.evaluate(() => document.documentElement.classList.contains('reduce-motion')), false);
  await settlesTo(async () => (await call('prefs_load')).editor.shade, 'shaded', 'the reset is kept');
  await page.context().close();
});

test('with keep setup on, a preset keeps the thickness of the open design; with it off, the preset brings its own', async () => {
  const page = await studio.openEditor();
  const thickness = page.locator('input[data-field="T"]');
  const pickFirstPreset = async () => {
    await page.getByTestId('preset-gallery').click();
    await page.locator('.gallery-card').first().click();
    await page.locator('.toast-text', { hasText: /Ctrl\+Z undoes it\.$/ }).last().waitFor({ timeout: 10000 });
  };
  for (const keep of [true, false]) {
    const dialog = await settingsDialog(page);
    const box = dialog.getByTestId('settings-keepSetup');
    if (keep) await box.check();
    else await box.uncheck();
    await dialog.getByRole('button', { name: 'Done' }).click();
    await thickness.fill('4.5');
    await thickness.press('Enter');
    await page.waitForFunction(() => document.querySelector('input[data-field="T"]').value === '4.5', null, { timeout: 5000 });
    await pickFirstPreset();
    if (keep) {
      await page.waitForTimeout(500);
      assert.equal(await thickness.inputValue(), '4.5');
    } else await page.waitForFunction(() => document.querySelector('input[data-field="T"]').value !== '4.5', null, { timeout: 5000 });
  }
  await page.context().close();
});

test('the export dialog mirrors and thins the strokes, and the export is added to the history', async () => {
  const page = await studio.openEditor();
  const folder = path.join(studio.home, 'exports');
  const before = new Set(fs.readdirSync(folder));
  await page.getByRole('button', { name: 'More…' }).click();
  const dialog = page.getByRole('dialog', { name: 'Export' });
  await dialog.getByLabel('SVG').check();
  await dialog.getByTestId('export-mirror').check();
  await dialog.getByTestId('export-hairline').check();
  await dialog.getByTestId('export-merge').uncheck();
  await screenshot(page, 'export-switches.png');
  await dialog.getByRole('button', { name: 'Export SVG' }).click();
  // This studio has not exported before, so the first-export notice comes first.
  await page.getByRole('button', { name: 'Got it' }).click();
  await page.locator('.toast-text', { hasText: /^Saved .*\.svg$/ }).waitFor({ timeout: 10000 });
  const svg = fs.readdirSync(folder).find((f) => f.endsWith('.svg') && !before.has(f));
  assert.ok(svg);
  const text = fs.readFileSync(path.join(folder, svg), 'utf8');
  assert.match(text, /matrix\(-1 0 0 1 /);
  assert.match(text, /stroke-width="0\.025"/);

  const history = await (async () => {
    for (let i = 0; i < 20; i++) {
      const list = await call('export_history_load');
      if (list.length > 0) return list;
      await new Promise((r) => setTimeout(r, 100));
    }
    return [];
  })();
  assert.equal(history[0]?.name, svg);
  assert.ok(!Number.isNaN(Date.parse(history[0].at)));

  // The switches are kept with the export settings.
  const kept = await call('export_settings_load');
  assert.deepEqual([kept.mirror, kept.hairline, kept.merge], [true, true, false]);

  // The quick export (Ctrl+E) cuts with the same switches.
  const seen = new Set(fs.readdirSync(folder));
  await page.keyboard.press('Control+e');
  let quick;
  for (let i = 0; i < 100 && !quick; i++) {
    await page.waitForTimeout(100);
    quick = fs.readdirSync(folder).find((f) => f.endsWith('.svg') && !seen.has(f));
  }
  assert.ok(quick, 'Ctrl+E wrote a file'); // whole when it has its name: saves are renamed into place
  const quickText = fs.readFileSync(path.join(folder, quick), 'utf8');
  assert.match(quickText, /matrix\(-1 0 0 1 /);
  assert.match(quickText, /stroke-width="0\.025"/);
  await page.context().close();
});
