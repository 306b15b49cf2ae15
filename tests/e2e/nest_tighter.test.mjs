// Nest tighter in a generator's editor: the chip with its progress while the engine packs the parts on
// their outlines, Cancel keeping the best layout so far, and a run to its end with the panel closed.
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

const shown = () => page.locator('.section-host:not([hidden])');

async function openSheetPanel() {
  const toggle = shown().locator('section[data-panel="sheet"] .panel-toggle');
  if ((await toggle.getAttribute('aria-expanded')) !== 'true') await toggle.click();
  await shown().getByTestId('nest-tighter').waitFor({ timeout: 5000 });
}

test('Nest tighter shows its progress, Cancel keeps the best layout so far, and a full run ends with a toast', async () => {
  await page.evaluate(() => (window.location.hash = '#/editor/keychain'));
  await shown().getByTestId('layout-canvas').waitFor({ timeout: 15000 });
  await openSheetPanel();

  // Four copies keep the search busy long enough to be stopped by hand.
  await page.route('**/command/generator_nest_tighter', (route) => {
    const args = JSON.parse(route.request().postData());
    args.params = { ...args.params, sheet: { ...(args.params.sheet ?? {}), copies: 4 } };
    return route.continue({ postData: JSON.stringify(args) });
  });
  await shown().getByRole('button', { name: 'Nest tighter' }).click();
  const chip = shown().getByTestId('nest-chip');
  await chip.waitFor({ timeout: 10000 });
  assert.equal(await chip.locator('span').textContent(), 'Nesting parts by shape…');
  const bar = chip.getByRole('progressbar', { name: 'Nesting progress' });
  assert.equal(await bar.getAttribute('max'), '1');
  await screenshot(page, 'nest-tighter-progress.png');
  await chip.getByRole('button', { name: 'Cancel' }).click();
  await page.locator('.toast-text', { hasText: 'Nesting stopped: the best layout found so far is kept.' }).waitFor({ timeout: 30000 });
  assert.equal(await chip.count(), 0, 'the chip goes once the nesting stopped');
  await page.unroute('**/command/generator_nest_tighter');

  // The design as it stands: one part, packed to its end while the Sheet panel is closed; the run
  // still ends with its toast, and the panel opened again is ready for the next.
  await shown().getByRole('button', { name: 'Nest tighter' }).click();
  await shown().locator('section[data-panel="sheet"] .panel-toggle').click();
  await page.locator('.toast-text', { hasText: 'Nested tighter.' }).waitFor({ timeout: 15000 });
  await openSheetPanel();
  assert.equal(await shown().getByTestId('nest-chip').count(), 0);
  assert.equal(await shown().getByRole('button', { name: 'Nest tighter' }).isEnabled(), true);
});
