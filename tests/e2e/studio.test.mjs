// The studio as a maker meets it, in headless Chromium through `corvane --serve`: the workspace,
// host errors as toasts, saving and reopening a project, recovery after a page crash, and the hinge
// box engine's checks, fixes, standard sizes and export.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { artifacts, screenshot, startStudio } from './harness.mjs';

let studio;
let page;
const timings = [];
let answerSizes = null;

before(async () => {
  studio = await startStudio({
    prefs: (home) => {
      fs.mkdirSync(path.join(home, 'exports'), { recursive: true });
      fs.mkdirSync(path.join(home, 'projects'), { recursive: true });
      return { exportDir: path.join(home, 'exports') };
    },
    env: (home) => ({ CORVANE_DIALOG_ANSWER: path.join(home, 'projects', 'tea box.crvp') }),
  });
  const context = await studio.browser.newContext({ viewport: { width: 1360, height: 860 } });
  page = await context.newPage();
  await page.goto(studio.address);
  await page.getByTestId('layout-canvas').waitFor({ timeout: 15000 });
});

after(async () => {
  if (timings.length) {
    fs.mkdirSync(artifacts, { recursive: true });
    fs.writeFileSync(path.join(artifacts, 'browser-timings.json'), JSON.stringify({ fieldToLayoutMs: timings, answerBytes: answerSizes }, null, 2));
  }
  await studio?.close();
});

const field = (key) => page.locator(`input[data-field="${key}"]`);

async function typeField(key, value) {
  await field(key).fill(String(value));
  await field(key).press('Enter');
}

const titleIs = (title) => page.waitForFunction((expected) => document.title === expected, title, { timeout: 3000 });

async function lastFieldToLayout() {
  return page.evaluate(() => {
    const all = performance.getEntriesByName('field-to-layout');
    return all.length ? all[all.length - 1].duration : null;
  });
}

test('the studio opens into the workspace with the bed at true scale', async () => {
  assert.equal(await page.locator('.nav-item.active').textContent(), '◧Design');
  assert.match(await page.getByTestId('zoom-label').textContent(), /^\d+%$/);
  assert.equal(await field('W').inputValue(), '140');
  assert.equal(await page.getByTestId('engine-missing').count(), 0, 'the program carries the hinge box engine');
  await screenshot(page, 'studio-workspace.png');
});

test('typing a value redraws the layout after one request, and the time and the answer size are measured', async () => {
  const requests = [];
  const sizes = [];
  const heard = (request) => request.url().includes('/command/hingebox_') && requests.push(request.url().split('/command/')[1]);
  const answered = async (response) => response.url().endsWith('/command/hingebox_update') && sizes.push((await response.body()).length);
  page.on('request', heard);
  page.on('response', answered);
  for (const W of [150, 160, 140]) {
    const before = await page.evaluate(() => performance.getEntriesByName('field-to-layout').length);
    requests.length = 0;
    await typeField('W', W);
    await page.waitForFunction((n) => performance.getEntriesByName('field-to-layout').length > n, before, { timeout: 10000, polling: 'raf' });
    // The panels' own requests (the pattern diagram, the estimate) follow later; the layout comes with the change.
    assert.deepEqual(requests.filter((r) => /^hingebox_(update|edit|arrange|build)$/.test(r)), ['hingebox_update'],
      'a change reaches the engine in one request that brings its layout');
    timings.push(await lastFieldToLayout());
    await page.waitForTimeout(1500); // the job estimate that follows a new layout has finished
  }
  page.off('request', heard);
  page.off('response', answered);
  // The answer the editor used to draw from, for comparison.
  const fullArrangement = await page.evaluate(async () => {
    const answer = await fetch('/command/hingebox_arrange', {
      method: 'POST', headers: { 'content-type': 'application/json', 'x-corvane-token': sessionStorage.getItem('corvane-token') ?? '' }, body: '{}',
    });
    return (await answer.text()).length;
  });
  answerSizes = { hingeboxUpdate: sizes, hingeboxArrange: fullArrangement };
  console.log(`field to redrawn layout: ${timings.map((t) => t.toFixed(1)).join(', ')} ms; answer ${sizes.join(', ')} bytes (the full arrangement: ${fullArrangement})`);
  assert.equal(await field('W').inputValue(), '140');
});

test('a plain-text host error appears as a toast with that text', async () => {
  await page.route('**/command/choose_export_folder', (route) =>
    route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify({ failure: 'invalid args "x" for command "choose_export_folder"' }) }));
  await page.evaluate(() => (window.location.hash = '#/settings'));
  await page.getByRole('button', { name: 'Choose…' }).first().click();
  const toast = page.locator('.toast-text', { hasText: 'invalid args "x" for command "choose_export_folder"' });
  await toast.waitFor({ timeout: 5000 });
  await screenshot(page, 'studio-settings-toast.png');
  await page.unroute('**/command/choose_export_folder');
  await page.evaluate(() => (window.location.hash = '#/'));
});

test('a saved project reopens with the same record', async () => {
  await typeField('W', 152);
  await typeField('H', 64.5);
  await page.getByRole('button', { name: 'Save', exact: true }).click();
  await page.locator('.toast-text', { hasText: 'Saved tea box.crvp' }).waitFor({ timeout: 5000 });
  await titleIs('tea box.crvp — Corvane');
  assert.equal(await page.getByTestId('save-status').textContent(), 'Saved to tea box.crvp');
  await typeField('W', 199);
  await titleIs('• tea box.crvp — Corvane');
  await page.waitForFunction(() => document.querySelector('[data-testid="save-status"]')?.textContent === 'tea box.crvp • unsaved changes', null, { timeout: 5000 });
  await page.getByRole('button', { name: 'Open…' }).click();
  await page.locator('.toast-text', { hasText: 'Opened tea box.crvp' }).waitFor({ timeout: 5000 });
  assert.equal(await field('W').inputValue(), '152');
  assert.equal(await field('H').inputValue(), '64.5');
  await titleIs('tea box.crvp — Corvane');
  await page.keyboard.press('Control+z');
  // opening a project is one undoable step; the fields follow the record once the engine has answered
  await page.waitForFunction(() => document.querySelector('input[data-field="W"]')?.value === '199', null, { timeout: 5000 });
  await page.keyboard.press('Control+Shift+z');
  await page.evaluate(() => (window.location.hash = '#/files'));
  await page.locator('.card-name', { hasText: 'tea box' }).waitFor({ timeout: 5000 });
  await page.waitForTimeout(2500);
  await screenshot(page, 'studio-project-files.png');
  await page.evaluate(() => (window.location.hash = '#/'));
});

test('after a page crash the editor reopens with the last record that worked', async () => {
  await typeField('D', 77);
  await page.waitForTimeout(2600); // the known-good copy is written after two quiet seconds
  await typeField('D', 88);
  await page.evaluate(() => setTimeout(() => {
    throw new Error('forced failure');
  }));
  await page.getByTestId('crash').waitFor({ timeout: 5000 });
  assert.match(await page.getByTestId('crash').textContent(), /This page stopped working/);
  assert.match(await page.getByTestId('crash').textContent(),
    /Your other pages and saved files are fine\. Open the page again: the design opens with its last settings that worked\. If it keeps happening, restart Corvane\./);
  assert.equal(await page.getByTestId('crash-detail').textContent(), 'forced failure');
  await screenshot(page, 'studio-crash.png');
  await page.getByRole('button', { name: 'Open it again' }).click();
  await page.getByTestId('layout-canvas').waitFor({ timeout: 15000 });
  assert.equal(await field('D').inputValue(), '77');
});

const fieldIs = (key, value) =>
  page.waitForFunction(([k, v]) => document.querySelector(`input[data-field="${k}"]`)?.value === v, [key, value], { timeout: 5000 });
const fieldIsNot = (key, value) =>
  page.waitForFunction(([k, v]) => document.querySelector(`input[data-field="${k}"]`)?.value !== v, [key, value], { timeout: 5000 });

test('the width message, its fix, a standard size, undo and an SVG export', async () => {
  await typeField('W', 40);
  const check = page.locator('.check', { hasText: 'less than twice the' });
  await check.waitFor({ timeout: 5000 });
  await screenshot(page, 'studio-check.png');
  await check.locator('button.fix', { hasText: 'Set width to 48 mm' }).click();
  await fieldIs('W', '48');
  await page.locator('.check-error').waitFor({ state: 'detached', timeout: 5000 });
  await page.waitForFunction(() => document.querySelector('[data-testid="layout-canvas"]') !== null);
  await screenshot(page, 'studio-fixed.png');

  const size = page.locator('select[data-field="size"]');
  await size.selectOption({ label: 'Regular tissue box (230 × 115 × 70 mm inside)' });
  await fieldIs('W', '236');
  await page.waitForTimeout(300);
  await screenshot(page, 'studio-tissue-box.png');
  await size.blur();
  await page.keyboard.press('Control+z');
  await fieldIsNot('W', '236');

  await page.getByTestId('export-svg').click();
  await page.getByRole('button', { name: 'Got it' }).click();
  await page.locator('.toast-text', { hasText: /^Saved .*\.svg$/ }).waitFor({ timeout: 10000 });
  const folder = path.join(studio.home, 'exports');
  const svg = fs.readdirSync(folder).find((f) => f.endsWith('.svg'));
  assert.ok(svg);
  execFileSync('rsvg-convert', ['-o', path.join(studio.home, 'export.png'), path.join(folder, svg)]);
  await page.waitForTimeout(1200); // the job estimate follows the layout after a pause
  await screenshot(page, 'studio-export.png');
});

test('the pickers, a material, a hinge style and the sheet controls change the box through the engine', async () => {
  await page.locator('[data-picker="shape"]').click();
  const rail = page.locator('.rail[aria-label="Shape"]');
  await rail.locator('img').first().waitFor({ timeout: 5000 });
  await page.waitForFunction(() => [...document.querySelectorAll('.rail img')].every((img) => img.complete && img.naturalWidth > 0), null, { timeout: 5000 });
  await screenshot(page, 'studio-shape-picker.png');
  await rail.locator('[data-rail="shape-cyl"]').click();
  await field('dia').waitFor({ timeout: 5000 });
  assert.equal(await field('W').count(), 0, 'a cylinder has no width field');
  assert.equal(await page.locator('[data-picker="shape"] .picker-value').textContent(), 'Cylinder');

  await page.locator('[data-picker="variant"]').click();
  await page.locator('[data-rail="variant-fine"]').click();
  await page.locator('.toast-text', { hasText: /^Fine hinge style$/ }).waitFor({ timeout: 5000 });
  await fieldIs('pitch', '2');
  await page.waitForFunction(() => document.querySelector('select[data-field="hingeStyle"]')?.value === 'fine', null, { timeout: 5000 });

  await page.locator('select[data-field="material"]').selectOption('mdf3');
  await fieldIs('K', '0.18');

  await page.locator('input[data-field="layers.hinge.vis"]').uncheck();
  await page.getByRole('button', { name: 'Nest on sheets' }).click();
  await page.getByTestId('sheet-status').filter({ hasText: /^Design size, nested on 1 sheet\.$/ }).waitFor({ timeout: 5000 });
  assert.equal(await page.locator('input[data-field="layers.hinge.vis"]').isChecked(), false);
  await screenshot(page, 'studio-pickers.png');
  for (let i = 0; i < 5; i += 1) await page.keyboard.press('Control+z');
  await field('W').waitFor({ timeout: 5000 });
  assert.equal(await page.locator('input[data-field="layers.hinge.vis"]').isChecked(), true, 'each change is one undo step');
});

test('a material of my own, started from this design, is kept and can be picked', async () => {
  await page.getByRole('button', { name: 'My materials…' }).click();
  const dialog = page.getByTestId('my-materials');
  await dialog.getByText('No materials yet. Start one from this design or from a built-in material.').waitFor({ timeout: 5000 });
  await dialog.getByRole('button', { name: 'New from this design' }).click();
  await dialog.locator('[data-material="name"]').fill('Oak <b>3</b>');
  await dialog.locator('[data-material="T"]').fill('3.2');
  await dialog.locator('[data-material="T"]').press('Tab');
  await dialog.getByRole('button', { name: 'Save', exact: true }).click();
  await dialog.locator('.material-name', { hasText: 'Oak' }).waitFor({ timeout: 5000 });
  assert.equal(await dialog.locator('.material-name').first().textContent(), 'Oak b3/b', 'the name is cleaned by the engine and shown as text');
  await screenshot(page, 'studio-my-materials.png');
  await page.keyboard.press('Escape');
  const id = await page.locator('select[data-field="material"] optgroup[label="My materials"] option').first().getAttribute('value');
  await page.locator('select[data-field="material"]').selectOption(id);
  await fieldIs('T', '3.2');
});

test('the export dialog writes a PNG at the chosen resolution, and the 3D tab shows the parts without a failure', async () => {
  const folder = path.join(studio.home, 'exports');
  const before = new Set(fs.readdirSync(folder));
  await page.getByRole('button', { name: 'More…' }).click();
  const dialog = page.getByRole('dialog', { name: 'Export' });
  await dialog.getByLabel('PNG').check();
  await dialog.getByLabel('Resolution').selectOption('150');
  await dialog.getByRole('button', { name: 'Export PNG' }).click();
  await page.locator('.toast-text', { hasText: /^Saved .*\.png$/ }).waitFor({ timeout: 10000 });
  const png = fs.readdirSync(folder).find((f) => f.endsWith('.png') && !before.has(f));
  assert.ok(png);
  assert.deepEqual([...fs.readFileSync(path.join(folder, png)).subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

  await page.getByRole('tab', { name: '3D' }).click();
  await page.getByTestId('viewer3d').locator('canvas').waitFor({ timeout: 5000 });
  await page.waitForTimeout(800);
  await screenshot(page, 'studio-3d.png');
  assert.equal(await page.getByTestId('crash').count(), 0);
  await page.getByRole('tab', { name: 'Sheets' }).click();
  await page.getByTestId('layout-canvas').waitFor({ timeout: 5000 });
});

test('a preset marked as a favourite opens from the project files screen', async () => {
  await typeField('H', 81);
  await page.getByRole('button', { name: 'Save as preset' }).click();
  await page.getByRole('dialog', { name: 'Save as preset' }).locator('input[name="name"]').fill('Tall tea box');
  // The editor redraws while the name is typed (here: the window is resized); the name must stay.
  await page.setViewportSize({ width: 1300, height: 840 });
  await page.waitForTimeout(300);
  await page.setViewportSize({ width: 1360, height: 860 });
  await page.getByRole('button', { name: 'Save preset' }).click();
  await page.locator('.toast-text', { hasText: 'Saved “Tall tea box” on this device' }).waitFor({ timeout: 5000 });
  await page.getByRole('button', { name: /^My presets/ }).click();
  await page.getByRole('button', { name: 'Favourite Tall tea box' }).click();
  await page.waitForFunction(() => document.querySelector('[aria-label="Favourite Tall tea box"]')?.getAttribute('aria-pressed') === 'true', null, { timeout: 5000 });
  await page.keyboard.press('Escape');
  await typeField('H', 60);
  await page.evaluate(() => (window.location.hash = '#/files'));
  await page.locator('.favourites button', { hasText: 'Tall tea box' }).click();
  await page.locator('.toast-text', { hasText: 'Opened “Tall tea box”. Ctrl+Z undoes it.' }).waitFor({ timeout: 5000 });
  await fieldIs('H', '81');
});

test('the preset gallery groups the presets by the shape they make', async () => {
  await page.getByTestId('preset-gallery').click();
  await page.locator('.gallery h3', { hasText: 'Cylinders' }).waitFor({ timeout: 5000 });
  await page.waitForTimeout(1500);
  await screenshot(page, 'studio-preset-gallery.png');
  await page.locator('.gallery-card', { has: page.locator('.gallery-name', { hasText: /^Money box$/ }) }).click();
  // The gallery's drawings are built by the engine first, so the preset's own answer can queue behind them.
  await page.waitForFunction(() => document.querySelector('input[data-field="dia"]')?.value === '100', null, { timeout: 30000 });
  await page.waitForTimeout(500);
  await screenshot(page, 'studio-money-box.png');
});
