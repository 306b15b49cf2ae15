// The update dialog and the settings' update line in headless Chromium. In local mode the host says
// it has no online service; the dialog's states are shown from update states the test answers in
// place of an online host.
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

const answer = (page, command, ok) => answerCommand(page, command, { ok });

test('in local mode the settings say there is no online service and nothing can be checked', async () => {
  const page = await studio.newPage();
  await page.goto(studio.address);
  await page.getByTestId('layout-canvas').waitFor({ timeout: 15000 });
  await page.evaluate(() => (window.location.hash = '#/settings'));
  await page.getByTestId('update-line').filter({ hasText: 'This build of Corvane has no online service.' }).waitFor({ timeout: 5000 });
  assert.equal(await page.getByRole('button', { name: 'Check for updates' }).isDisabled(), true);
  await page.waitForTimeout(4500);
  assert.equal(await page.getByTestId('update-dialog').count(), 0, 'no automatic check without a service');
  await page.context().close();
});

test('a found release opens the dialog; Later, Update now, its progress and a failure show as the host reports them', async () => {
  const page = await studio.newPage();
  const info = { version: '1.40.0', current: '1.39.46', notes: 'Faster boxes.\n<b>Not markup</b>', date: '2025-03-01', size: 12900000 };
  await answer(page, 'app_info', { version: '1.39.46', server: 'http://127.0.0.1:9', signedIn: true });
  await answer(page, 'update_state', { phase: 'idle' });
  let checks = 0;
  await page.route('**/command/update_check', (route) => {
    checks += 1;
    route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify({ ok: { phase: 'available', info } }) });
  });
  await page.goto(studio.address);
  // The automatic check runs 4 seconds after start-up.
  const dialog = page.getByRole('dialog', { name: 'An update is available' });
  await dialog.waitFor({ timeout: 10000 });
  assert.equal(checks, 1);
  assert.match(await dialog.textContent(), /Installed1\.39\.46New version1\.40\.0Download12\.3 MBReleased2025-03-01What's newFaster boxes\.\n<b>Not markup<\/b>/);
  await screenshot(page, 'update-available.png');
  await dialog.getByRole('button', { name: 'Later' }).click();
  await page.evaluate(() => (window.location.hash = '#/settings'));
  assert.equal(await page.getByTestId('update-line').textContent(), 'Not checked yet in this session.');

  await answer(page, 'update_install', { phase: 'downloading', info, done: 524288, total: 2097162 });
  await page.getByRole('button', { name: 'Update now' }).click();
  const progress = page.getByRole('dialog', { name: 'Downloading 1.40.0' });
  await progress.getByText('24% of 2.0 MB').waitFor({ timeout: 5000 });
  await screenshot(page, 'update-downloading.png');
  assert.equal(await progress.getByRole('button', { name: 'Close' }).count(), 0, 'a download in progress cannot be closed');

  await page.unroute('**/command/update_install');
  await answer(page, 'update_install', {
    phase: 'error', info, message: 'The update could not be verified, so it was not installed. Your current version is unchanged.',
  });
  await page.reload();
  await page.getByRole('dialog', { name: 'An update is available' }).getByRole('button', { name: 'Update now' }).click({ timeout: 10000 });
  const failed = page.getByRole('dialog', { name: "The update didn't finish" });
  await failed.getByText('The update could not be verified, so it was not installed. Your current version is unchanged.').waitFor({ timeout: 5000 });
  assert.deepEqual(await failed.locator('.dialog-actions button').allTextContents(), ['Close', 'Download from website', 'Try again']);
  await screenshot(page, 'update-failed.png');
  await failed.locator('.dialog-actions button', { hasText: 'Close' }).click();
  await page.evaluate(() => (window.location.hash = '#/settings'));
  assert.equal(await page.getByTestId('update-line').textContent(), 'Not checked yet in this session.');
  await page.context().close();
});
