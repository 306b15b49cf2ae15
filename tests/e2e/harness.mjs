// Starts `corvane --serve` with fresh XDG folders and headless Chromium for one test file.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

export const artifacts = process.env.CORVANE_ARTIFACTS ?? path.join(os.tmpdir(), 'corvane-artifacts');

// `prefs` is written as the host's prefs.json before the server starts; `env` adds to its environment.
export async function startStudio({ prefs = null, env = {} } = {}) {
  const binary = process.env.CORVANE_BIN;
  if (!binary) throw new Error('CORVANE_BIN names the corvane program');
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'corvane-e2e-'));
  const config = path.join(home, 'config');
  if (prefs) {
    fs.mkdirSync(path.join(config, 'app.corvane.desktop'), { recursive: true });
    fs.writeFileSync(path.join(config, 'app.corvane.desktop', 'prefs.json'), JSON.stringify(typeof prefs === 'function' ? prefs(home) : prefs));
  }
  const server = spawn(binary, ['--serve', '--port', '0'], {
    env: { ...process.env, XDG_CONFIG_HOME: config, XDG_DATA_HOME: path.join(home, 'data'),
      ...(typeof env === 'function' ? env(home) : env) },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const address = await new Promise((resolve, reject) => {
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
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
  const origin = new URL(address).origin;
  const token = new URL(address).searchParams.get('token');
  return {
    home,
    address,
    browser,
    // A page of its own in the studio's browser, at the size of the desktop window.
    async newPage() {
      const context = await browser.newContext({ viewport: { width: 1360, height: 860 } });
      return context.newPage();
    },
    // A new page with the editor loaded and its first layout drawn.
    async openEditor() {
      const page = await this.newPage();
      await page.goto(address);
      await page.getByTestId('layout-canvas').waitFor({ timeout: 15000 });
      return page;
    },
    // A command sent as the page sends it; answers the envelope.
    async command(name, args = {}) {
      const answer = await fetch(`${origin}/command/${name}`, {
        method: 'POST', headers: { 'x-corvane-token': token, origin, 'content-type': 'application/json' }, body: JSON.stringify(args),
      });
      return answer.json();
    },
    async close() {
      await browser.close();
      server.kill('SIGTERM');
      fs.rmSync(home, { recursive: true, force: true });
    },
  };
}

// The page's calls of one command answered with this envelope instead of the host's.
export const answerCommand = (page, command, envelope) =>
  page.route(`**/command/${command}`, (route) => route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify(envelope) }));

export async function screenshot(page, name) {
  fs.mkdirSync(artifacts, { recursive: true });
  await page.screenshot({ path: path.join(artifacts, name) });
}
