// The studio in headless Chromium through `corvane --serve`: the page boots, reaches the host through
// the bridge and shows the version; calls without the run's token are refused.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

const binary = process.env.CORVANE_BIN;
const artifacts = process.env.CORVANE_ARTIFACTS ?? path.join(os.tmpdir(), 'corvane-artifacts');
let server;
let address;
let browser;
let home;

function startServer() {
  home = fs.mkdtempSync(path.join(os.tmpdir(), 'corvane-e2e-'));
  server = spawn(binary, ['--serve', '--port', '0'], {
    env: { ...process.env, XDG_CONFIG_HOME: path.join(home, 'config'), XDG_DATA_HOME: path.join(home, 'data') },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  return new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error(`no address from corvane --serve: ${text}`)), 20000);
    server.stdout.on('data', (chunk) => {
      text += chunk;
      const found = text.match(/http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]+/);
      if (found) {
        clearTimeout(timer);
        resolve(found[0]);
      }
    });
    server.on('exit', (code) => reject(new Error(`corvane --serve ended with ${code}: ${text}`)));
  });
}

before(async () => {
  assert.ok(binary, 'CORVANE_BIN names the corvane program');
  address = await startServer();
  browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
});

after(async () => {
  await browser?.close();
  server?.kill('SIGTERM');
  if (home) fs.rmSync(home, { recursive: true, force: true });
});

test('the page boots, calls app_info through the bridge and shows the version', async () => {
  const context = await browser.newContext({ viewport: { width: 1360, height: 860 } });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (message) => message.type() === 'error' && problems.push(message.text()));
  await page.goto(address);
  await page.getByTestId('version').waitFor({ timeout: 15000 });
  assert.equal(await page.getByTestId('version').textContent(), 'Version 1.39.46');
  assert.equal(await page.locator('.mode').textContent(), 'Local mode: no online account');
  assert.ok(!page.url().includes('token='), 'the token is taken out of the address bar');
  fs.mkdirSync(artifacts, { recursive: true });
  await page.screenshot({ path: path.join(artifacts, 'browser-boot.png') });
  assert.deepEqual(problems, []);

  // A reload keeps working with the token kept for the tab.
  await page.reload();
  await page.getByTestId('version').waitFor({ timeout: 15000 });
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
