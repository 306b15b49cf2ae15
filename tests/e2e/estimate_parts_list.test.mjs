// The job estimate with the maker's own speeds and sheet price, and the parts list of the export dialog.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { screenshot, startStudio } from './harness.mjs';

let studio;

before(async () => {
  studio = await startStudio({
    prefs: (home) => {
      fs.mkdirSync(path.join(home, 'exports'), { recursive: true });
      return { exportDir: path.join(home, 'exports') };
    },
  });
});

after(async () => {
  await studio?.close();
});

test('a cut speed and a sheet price give the job time and the material cost', async () => {
  const page = await studio.openEditor();
  const estimate = page.getByTestId('estimate');
  await estimate.getByTestId('estimate-machine').selectOption('co2-50');
  // The first figures are in before the speeds are opened; should the panel still be drawn anew
  // while it settles, the speeds are opened again.
  await estimate.getByTestId('estimate-measuring').waitFor({ state: 'detached', timeout: 30000 });
  const speed = estimate.getByLabel('Cut speed (mm/s)');
  for (let tries = 0; !(await speed.isVisible()) && tries < 5; tries++) {
    if (!(await estimate.getByTestId('estimate-speeds').evaluate((d) => d.open)))
      await estimate.locator('summary', { hasText: 'Your speeds for Generic CO₂ 50 W' }).click();
    await speed.waitFor({ state: 'visible', timeout: 3000 }).catch(() => {});
  }
  await estimate.getByLabel('Cut speed (mm/s)').fill('20');
  await estimate.getByLabel('Cut speed (mm/s)').press('Tab');
  await estimate.getByTestId('estimate-currency').fill('$');
  await estimate.getByTestId('estimate-currency').press('Tab');
  await estimate.getByTestId('estimate-price').fill('4');
  await estimate.getByTestId('estimate-price').press('Tab');
  await estimate.locator('dd', { hasText: /^Job time on Generic CO₂ 50 W: about / }).waitFor({ timeout: 30000 });
  await estimate.locator('dd', { hasText: /^Material cost: \$4\.00 for 1 sheet · \$\d+\.\d\d for the parts alone$/ }).waitFor({ timeout: 30000 });
  await screenshot(page, 'estimate-speeds-price.png');
  await page.context().close();
});

test('the export dialog saves the parts list as CSV with a byte-order mark', async () => {
  const page = await studio.openEditor();
  const folder = path.join(studio.home, 'exports');
  await page.getByRole('button', { name: 'More…' }).click();
  await page.getByRole('dialog', { name: 'Export' }).getByTestId('export-parts-list').click();
  await page.locator('.toast-text', { hasText: /^Saved .*-parts\.csv$/ }).waitFor({ timeout: 10000 });
  const csv = fs.readdirSync(folder).find((f) => f.endsWith('-parts.csv'));
  assert.ok(csv);
  const bytes = fs.readFileSync(path.join(folder, csv));
  assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
  assert.match(bytes.toString('utf8'), /"?Area each cm²"?/);
  await page.context().close();
});
