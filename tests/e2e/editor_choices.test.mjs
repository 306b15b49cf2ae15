// Locks against Randomise box, the machine of the export dialog and of the estimate, and the
// update-required screen (local mode never gets that refusal, so the test answers a command with it).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { answerCommand, screenshot, startStudio } from './harness.mjs';

let studio;

before(async () => {
  studio = await startStudio();
});

after(async () => {
  await studio?.close();
});

test('a locked width and shape survive Randomise box, the button counts the locks, and the locks are kept', async () => {
  const page = await studio.openEditor();
  const width = page.locator('input[data-field="W"]');
  assert.equal(await page.locator('button[data-lock="T"]').count(), 0, 'the thickness is kept anyway and offers no lock');
  // The shape is locked too: a drawn cylinder would hide the width field.
  await page.locator('button[data-lock="W"]').click();
  await page.locator('button[data-lock="shape"]').click();
  await page.getByTestId('randomise').filter({ hasText: 'Randomise box · 2 locked' }).waitFor({ timeout: 5000 });
  const before = await width.inputValue();
  await page.getByTestId('randomise').click();
  await page.locator('.toast-text', { hasText: /locked settings kept/ }).first().waitFor({ timeout: 15000 });
  assert.equal(await width.inputValue(), before);
  await screenshot(page, 'editor-locked-randomise.png');
  await page.reload();
  await page.getByTestId('layout-canvas').waitFor({ timeout: 15000 });
  for (const key of ['W', 'shape']) {
    await page.locator(`button[data-lock="${key}"][aria-pressed="true"]`).waitFor({ timeout: 5000 });
    await page.locator(`button[data-lock="${key}"]`).click();
  }
  await page.getByTestId('randomise').filter({ hasText: /^Randomise box$/ }).waitFor({ timeout: 5000 });
  await page.context().close();
});

test('the export dialog says whether the sheets fit the chosen machine, and the estimate names its machine', async () => {
  const page = await studio.openEditor();
  await page.getByRole('button', { name: 'More…' }).click();
  const dialog = page.getByRole('dialog', { name: 'Export' });
  const machine = dialog.getByTestId('export-machine');
  await machine.selectOption('k40');
  await dialog.getByTestId('bed-status').filter({ hasText: 'larger than this bed (300 × 200 mm)' }).waitFor({ timeout: 5000 });
  await machine.selectOption('custom');
  for (const [key, value] of [['bedW', '900'], ['bedH', '700']]) {
    await dialog.locator(`input[data-field="export-${key}"]`).fill(value);
    await dialog.locator(`input[data-field="export-${key}"]`).press('Tab');
  }
  await dialog.getByTestId('bed-status').filter({ hasText: "It fits this machine's 900 × 700 mm bed." }).waitFor({ timeout: 5000 });
  await screenshot(page, 'export-machine.png');
  await dialog.getByRole('button', { name: 'Close' }).click();

  const saved = page.waitForRequest('**/command/estimate_settings_save');
  await page.getByTestId('estimate-machine').selectOption('k40');
  await saved;
  await page.getByTestId('estimate').locator('dd', { hasText: /K40 \(40 W CO₂\)/ }).waitFor({ timeout: 10000 });
  await page.context().close();
});

test('a command refused for an old version shows the update-required screen, and its button checks and installs', async () => {
  const page = await studio.newPage();
  const context = page.context();
  const info = { version: '1.50.0', current: '1.39.46', notes: '', date: '2026-02-01', size: 2097162 };
  await answerCommand(page, 'get_prefs', { error: { kind: 'update_required', message: 'Update Corvane to continue.', status: 426, minimumVersion: '1.50.0' } });
  await answerCommand(page, 'update_state', { ok: { phase: 'idle' } });
  await answerCommand(page, 'update_check', { ok: { phase: 'available', info } });
  await answerCommand(page, 'update_install', { ok: { phase: 'downloading', info, done: 1048576, total: 2097162 } });
  await page.goto(studio.address);
  const screen = page.getByTestId('update-required');
  await screen.waitFor({ timeout: 15000 });
  assert.equal(await screen.getByRole('heading').textContent(), 'This version is no longer supported');
  await screen.getByText('Update Corvane to continue; version 1.50.0 or later is needed.').waitFor();
  await screenshot(page, 'update-required.png');
  await screen.getByRole('button', { name: 'Update Corvane' }).click();
  await page.getByRole('dialog', { name: 'Downloading 1.50.0' }).waitFor({ timeout: 5000 });
  await context.close();
});
