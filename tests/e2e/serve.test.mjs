// The studio in headless Chromium through `corvane --serve`: the page boots, reaches the host through
// the bridge and shows the version; calls without the run's token are refused.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { artifacts, startStudio } from './harness.mjs';
import fs from 'node:fs';
import path from 'node:path';

let studio;
let address;
let browser;

before(async () => {
  studio = await startStudio();
  ({ address, browser } = studio);
});

after(async () => {
  await studio?.close();
});

test('the page boots, calls app_info through the bridge and shows the version in the settings footer', async () => {
  const context = await browser.newContext({ viewport: { width: 1360, height: 860 } });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (message) => message.type() === 'error' && problems.push(message.text()));
  await page.goto(address);
  await page.getByTestId('layout-canvas').waitFor({ timeout: 15000 });
  await page.evaluate(() => (window.location.hash = '#/settings'));
  assert.equal(await page.getByTestId('footer').textContent(), 'Corvane for Linux 1.39.46');
  assert.equal(await page.getByTestId('account-mode').textContent(), 'Local mode: no online account');
  assert.ok(!page.url().includes('token='), 'the token is taken out of the address bar');
  fs.mkdirSync(artifacts, { recursive: true });
  await page.screenshot({ path: path.join(artifacts, 'browser-boot.png') });
  assert.deepEqual(problems, []);

  // A reload keeps working with the token kept for the tab.
  await page.reload();
  await page.getByTestId('footer').waitFor({ timeout: 15000 });
  await context.close();
});

test('a command with a bad token or from another origin is refused', async () => {
  const origin = new URL(address).origin;
  const refused = [
    { 'x-corvane-token': 'not-the-token', origin },
    { origin },
    { 'x-corvane-token': new URL(address).searchParams.get('token'), origin: 'http://evil.example' },
  ];
  for (const headers of refused) {
    const answer = await fetch(`${origin}/command/app_info`, { method: 'POST', headers, body: '{}' });
    assert.equal(answer.status, 403);
    assert.deepEqual(await answer.json(), { failure: 'This request is not allowed.' });
  }
  const allowed = await fetch(`${origin}/command/app_info`, {
    method: 'POST',
    headers: { 'x-corvane-token': new URL(address).searchParams.get('token'), origin },
    body: '{}',
  });
  assert.deepEqual(await allowed.json(), { ok: { version: '1.39.46', server: '', signedIn: false } });
});
