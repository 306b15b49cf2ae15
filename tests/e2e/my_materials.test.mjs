// My materials: a material's own laser settings and what it bends like are kept, Save and use puts it
// in the design, and Delete asks once more before the material goes.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { screenshot, startStudio } from './harness.mjs';

let studio;
let page;

before(async () => {
  studio = await startStudio();
  page = await studio.openEditor();
});

after(async () => {
  await studio?.close();
});

test('a material with its laser settings is saved and used, and deleted only when asked twice', async () => {
  await page.getByRole('button', { name: 'My materials…' }).click();
  const dialog = page.getByTestId('my-materials');
  await dialog.getByRole('button', { name: 'New from this design' }).click();
  await dialog.locator('[data-material="name"]').fill('Walnut');
  await dialog.locator('[data-material="T"]').fill('3.4');
  await dialog.locator('[data-material="T"]').press('Tab');
  await dialog.locator('[data-material="like"]').selectOption('birch3');
  const table = dialog.getByTestId('laser-settings');
  assert.equal(await table.locator('caption').textContent(), 'Your laser settings (LightBurn file)');
  await table.getByLabel('Cut Speed mm/s').fill('18');
  await table.getByLabel('Cut Power %').fill('65');
  await table.getByLabel('Cut Passes').fill('2');
  await table.getByLabel('Score Speed mm/s').fill('250');  // no power: the row is not kept
  await table.getByLabel('Score Speed mm/s').press('Tab');
  await dialog.getByRole('button', { name: 'Save and use' }).click();
  await page.locator('.toast-text', { hasText: 'Saved and used “Walnut” in this design.' }).waitFor({ timeout: 5000 });
  assert.equal(await table.getByLabel('Cut Speed mm/s').inputValue(), '18');
  assert.equal(await table.getByLabel('Cut Passes').inputValue(), '2');
  assert.equal(await table.getByLabel('Score Speed mm/s').inputValue(), '', 'a row needs a speed and a power');
  assert.equal(await dialog.locator('[data-material="like"]').inputValue(), 'birch3');
  await screenshot(page, 'my-materials-laser.png');
  await page.waitForFunction(() => document.querySelector('.section-host:not([hidden]) input[data-field="T"]')?.value === '3.4', null, { timeout: 5000 });

  const remove = dialog.getByRole('button', { name: 'Delete', exact: true });
  await remove.click();
  await dialog.getByRole('button', { name: 'Delete for good?' }).click();
  await page.locator('.toast-text', { hasText: 'Deleted “Walnut”.' }).waitFor({ timeout: 5000 });
  await dialog.getByText('No materials yet. Start one from this design or from a built-in material.').waitFor({ timeout: 5000 });
});
