// The product picker and the generator editors: the picker lists the products in order and opens
// only those this build makes; the hinge box's own editor and a generator's schema-drawn editor each
// take a change and export; a generator's preset library, Randomise and the time from a field change
// to its redrawn canvas.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { artifacts, screenshot, startStudio } from './harness.mjs';

let studio;
let page;

before(async () => {
  studio = await startStudio({
    prefs: (home) => {
      fs.mkdirSync(path.join(home, 'exports'), { recursive: true });
      fs.mkdirSync(path.join(home, 'projects'), { recursive: true });
      return { exportDir: path.join(home, 'exports') };
    },
    env: (home) => ({ CORVANE_DIALOG_ANSWER: path.join(home, 'projects', 'tag.crvp') }),
  });
  page = await studio.openEditor();
});

after(async () => {
  await studio?.close();
});

// The editor on screen; the hinge box's stays in the background while a generator's shows.
const shown = () => page.locator('.section-host:not([hidden])');
const exports = () => fs.readdirSync(path.join(studio.home, 'exports'));

async function openProducts() {
  await shown().getByTestId('open-products').click();
  await page.getByTestId('product-picker').waitFor({ timeout: 5000 });
}

// The quick export writes the design's SVG under its engine's file name.
async function exportSvg(prefix, firstTime) {
  const before = new Set(exports());
  const written = () => exports().filter((f) => !before.has(f) && f.startsWith(prefix) && f.endsWith('.svg'));
  await shown().getByTestId('export-svg').click();
  if (firstTime) await page.getByRole('button', { name: 'Got it' }).click();
  for (let i = 0; i < 100 && written().length === 0; i += 1) await page.waitForTimeout(100);
  assert.equal(written().length, 1, `one new ${prefix} SVG among ${exports().join(', ')}`);
}

test('the picker lists the products in order, says which are not made yet, and opens the hinge box', async () => {
  await openProducts();
  const cards = page.locator('.product-card');
  const products = await cards.evaluateAll((all) => all.map((c) => c.dataset.product));
  assert.deepEqual(products.slice(0, 7), ['hinge', 'boxes', 'parametric', 'shadowbox', 'popup', 'miniature', 'letters']);
  assert.ok(products.includes('keychain'));
  const later = page.locator('.product-card.not-built').first();
  assert.match(await later.textContent(), /not made yet/);
  await later.click({ force: true });
  assert.equal(await page.getByTestId('product-picker').count(), 1, 'a product not made yet opens nothing');
  assert.ok(await page.locator('[data-product="keychain"] .product-blurb').textContent());
  await screenshot(page, 'product-picker.png');

  await page.locator('[data-product="hinge"]').click();
  await page.waitForFunction(() => window.location.hash === '#/editor/hinge');
  const width = shown().locator('input[data-field="W"]');
  await width.fill('150');
  await width.press('Enter');
  await exportSvg('hingebox', true);
});

test('a generator’s editor draws its panels, takes a change, redraws, exports and offers its presets', async () => {
  await openProducts();
  await page.locator('[data-product="keychain"]').click();
  await page.waitForFunction(() => window.location.hash === '#/editor/keychain');
  await shown().getByTestId('layout-canvas').waitFor({ timeout: 15000 });
  assert.equal(await shown().locator('.section-name').textContent(), 'Keychain');
  await shown().locator('.panel').first().waitFor();
  await screenshot(page, 'generator-keychain.png');

  // A number field with its unit; the time from the change to the redrawn canvas is measured.
  const timings = [];
  const width = shown().locator('input[data-field="W"]');
  for (const value of ['60', '70', '55']) {
    const before = await page.evaluate(() => performance.getEntriesByName('field-to-layout').length);
    await width.fill(value);
    await width.press('Enter');
    await page.waitForFunction((n) => performance.getEntriesByName('field-to-layout').length > n, before, { timeout: 10000, polling: 'raf' });
    timings.push(await page.evaluate(() => performance.getEntriesByName('field-to-layout').at(-1).duration));
    await page.waitForTimeout(300);
  }
  assert.equal(await width.inputValue(), '55');
  console.log(`generator field to redrawn canvas: ${timings.map((t) => t.toFixed(1)).join(', ')} ms`);
  fs.mkdirSync(artifacts, { recursive: true });
  fs.writeFileSync(path.join(artifacts, 'generator-timings.json'), JSON.stringify({ fieldToLayoutMs: timings }, null, 2));
  await exportSvg('keychain', false);

  // The library applies a preset as one step that Ctrl+Z takes back.
  await shown().getByTestId('preset-library').click();
  const library = page.getByRole('dialog', { name: 'Presets' });
  const search = library.getByTestId('library-search');
  assert.match(await search.getAttribute('placeholder'), /^Search \d+ presets$/);
  const first = library.locator('[data-preset]').first();
  const name = await first.locator('.gallery-name').textContent();
  await first.click();
  await page.locator('.toast-text', { hasText: `Preset “${name}”. Ctrl+Z returns to your last design.` }).waitFor({ timeout: 5000 });

  await shown().getByTestId('randomise').click();
  await page.locator('.toast-text', { hasText: /random design|Randomise/i }).last().waitFor({ timeout: 15000 });
  await screenshot(page, 'generator-randomised.png');

  // A names list makes one design per name, in one zip; a long one shows how far it got and stops
  // on Cancel, keeping the list.
  await shown().getByTestId('batch').click();
  const names = Array.from({ length: 200 }, (_, i) => `Name ${i + 1}`).join('\n');
  await page.getByTestId('batch-names').fill(names);
  await page.getByTestId('batch-export').click();
  await page.getByTestId('batch-progress').filter({ hasText: /Making design \d+ of 200/ }).waitFor({ timeout: 15000 });
  await page.getByTestId('batch-cancel').click();
  await page.locator('.toast-text', { hasText: 'Batch cancelled' }).waitFor({ timeout: 15000 });
  assert.equal(await page.getByTestId('batch-names').inputValue(), names);
  assert.ok(!exports().some((f) => f.endsWith('.zip')), 'a cancelled batch saves nothing');
  await page.getByTestId('batch-names').fill('Emma\nNoah\nMia');
  await page.getByTestId('batch-export').click();
  await page.locator('.toast-text', { hasText: /: 3 of 3 rows$/ }).waitFor({ timeout: 15000 });
  assert.ok(exports().some((f) => f.endsWith('.zip')), 'the names list was exported as a zip');
});

test('a generator’s project saved there and opened from the hinge box opens in the generator’s editor', async () => {
  const width = () => shown().locator('input[data-field="W"]');
  await width().fill('66');
  await width().press('Enter');
  await page.waitForFunction(() => document.querySelector('.section-host:not([hidden]) input[data-field="W"]')?.value === '66');
  await shown().getByRole('button', { name: 'Save', exact: true }).click();
  await page.locator('.toast-text', { hasText: 'Saved tag.crvp' }).waitFor({ timeout: 5000 });
  await page.evaluate(() => (window.location.hash = '#/'));
  await shown().locator('input[data-field="H"]').waitFor({ timeout: 5000 });
  await shown().getByRole('button', { name: 'Open…' }).click();
  await page.waitForFunction(() => window.location.hash === '#/editor/keychain', null, { timeout: 5000 });
  await page.locator('.toast-text', { hasText: 'Opened tag.crvp' }).waitFor({ timeout: 15000 });
  assert.equal(await width().inputValue(), '66');
});

test('a second generator’s editor takes a change and exports under its own name', async () => {
  await openProducts();
  await page.locator('[data-product="charm"]').click();
  await page.waitForFunction(() => window.location.hash === '#/editor/charm');
  await shown().getByTestId('layout-canvas').waitFor({ timeout: 15000 });
  assert.equal(await shown().locator('.section-name').textContent(), 'Name Charms');
  const size = shown().locator('input[data-field="size"]');
  const before = await page.evaluate(() => performance.getEntriesByName('field-to-layout').length);
  await size.fill('80');
  await size.press('Enter');
  await page.waitForFunction((n) => performance.getEntriesByName('field-to-layout').length > n, before, { timeout: 10000, polling: 'raf' });
  console.log(`charm field to redrawn canvas: ${(await page.evaluate(() => performance.getEntriesByName('field-to-layout').at(-1).duration)).toFixed(1)} ms`);
  assert.equal(await size.inputValue(), '80');
  await exportSvg('charm', false);
});

test('an unknown product says so plainly instead of opening an editor', async () => {
  await page.goto(`${studio.address}#/editor/nothing`);
  await page.getByTestId('generator-failed').waitFor({ timeout: 15000 });
  assert.match(await page.getByTestId('generator-failed').textContent(), /There is no product “nothing”/);
});
