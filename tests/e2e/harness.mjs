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
  return {
    home,
    address,
    browser,
    async close() {
      await browser.close();
      server.kill('SIGTERM');
      fs.rmSync(home, { recursive: true, force: true });
    },
  };
}

export async function screenshot(page, name) {
  fs.mkdirSync(artifacts, { recursive: true });
  await page.screenshot({ path: path.join(artifacts, name) });
}
