// The editor shell around a design: the autosave written when the page closes mid-edit, the status
// bar, the canvas's two-finger pinch through pointer events, part pictures and the living hinge guide.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { screenshot, startStudio } from './harness.mjs';

let studio;

before(async () => {
  studio = await startStudio();
});

after(async () => {
  await studio?.close();
});

const field = (page, key) => page.locator(`input[data-field="${key}"]`);
const drawnChanges = (page) => page.evaluate(() => performance.getEntriesByName('field-to-layout').length);

test('closing the page right after an edit keeps the edit for the next opening', async () => {
  const cases = [{ key: 'W', value: '163' }, { key: 'D', value: '91' }];
  for (const { key, value } of cases) {
    const page = await studio.openEditor();
    const before = await drawnChanges(page);
    await field(page, key).fill(value);
    await field(page, key).press('Enter');
    await page.waitForFunction((n) => performance.getEntriesByName('field-to-layout').length > n, before, { timeout: 15000 });
    const status = await page.getByTestId('status-bar').textContent();
    assert.match(status, /X .+Y .+Zoom \d+%Parts \d+ · Used [\d.]+ × [\d.]+ mm/, `status bar: ${status}`);
    await page.close();
    const reopened = await studio.openEditor();
    assert.equal(await field(reopened, key).inputValue(), value, `${key} was kept`);
    await reopened.close();
  }
});

test('two fingers on the canvas zoom by the ratio of their distances and pan with their midpoint', async () => {
  const page = await studio.openEditor();
  const canvas = await page.getByTestId('layout-canvas').boundingBox();
  const percent = async () => Number((await page.getByTestId('zoom-label').textContent()).replace('%', ''));
  // The view fits the layout once it arrives (and again when the canvas takes its size): the pinch
  // starts from the zoom once the parts are counted and the zoom has held still.
  await page.getByTestId('status-bar').filter({ hasText: /Parts [1-9]/ }).waitFor({ timeout: 15000 });
  let before = await percent();
  for (let still = 0; still < 3;) {
    await page.waitForTimeout(100);
    const now = await percent();
    still = now === before ? still + 1 : 0;
    before = now;
  }
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 2 });
  const y = canvas.y + canvas.height / 2;
  const x = canvas.x + canvas.width / 2;
  const touch = (type, a, b) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: type === 'touchEnd' ? [] : [{ x: a, y, id: 1 }, { x: b, y, id: 2 }],
  });
  // The fingers spread from 100 px apart to 200 px apart in small steps.
  await touch('touchStart', x - 50, x + 50);
  for (let spread = 60; spread <= 100; spread += 10) await touch('touchMove', x - spread, x + spread);
  await touch('touchEnd');
  await page.waitForFunction((expected) => Math.abs(Number(document.querySelector('[data-testid="zoom-label"]').textContent.replace('%', '')) - expected) <= 1,
    before * 2, { timeout: 15000 });
  assert.ok(Math.abs((await percent()) - before * 2) <= 1, `zoom went from ${before}% to ${await percent()}%`);
  await screenshot(page, 'editor-pinch.png');
  await page.close();
});

test('a part picture is drawn on the sheet at 85 % opacity', async () => {
  const page = await studio.openEditor();
  const red = await page.evaluate(() => {
    const c = document.createElement('canvas');
    c.width = c.height = 4;
    const ctx = c.getContext('2d');
    ctx.fillStyle = '#ff0000';
    ctx.fillRect(0, 0, 4, 4);
    return c.toDataURL('image/png');
  });
  await page.route('**/command/hingebox_update', async (route) => {
    const answer = await route.fetch();
    const envelope = await answer.json();
    const part = envelope.ok?.layout?.parts?.[0];
    if (part) {
      const [x0, y0, x1, y1] = part.box;
      part.images = [{ href: red, x: x0, y: y0, w: x1 - x0, h: y1 - y0 }];
    }
    await route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify(envelope) });
  });
  await field(page, 'W').fill('150');
  await field(page, 'W').press('Enter');
  // The reddest pixel of the canvas: fully red where nothing else is drawn over the picture.
  const reddest = () => page.evaluate(() => {
    const canvas = document.querySelector('[data-testid="layout-canvas"]');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let best = [0, 255, 255];
    for (let i = 0; i < data.length; i += 4) if (data[i] - data[i + 1] > best[0] - best[1]) best = [data[i], data[i + 1], data[i + 2]];
    return best;
  });
  await page.waitForFunction(() => {
    const canvas = document.querySelector('[data-testid="layout-canvas"]');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    for (let i = 0; i < data.length; i += 4) if (data[i] > 200 && data[i + 1] < 80) return true;
    return false;
  }, null, { timeout: 15000 });
  const [r, g] = await reddest();
  assert.ok(r > 200, `red ${r}`);
  // 15 % of the sheet shows through: green is neither 0 (opaque) nor the sheet's own.
  assert.ok(g >= 20 && g <= 45, `green ${g} shows the picture at 85 %`);
  await page.close();
});

test('the hinge box opens the living hinge guide from its ideas row', async () => {
  const page = await studio.openEditor();
  await page.getByRole('button', { name: 'Living hinge guide' }).click();
  const guide = page.getByRole('dialog', { name: 'Living hinge guide' });
  await guide.waitFor({ timeout: 15000 });
  assert.match(await guide.textContent(), /A living hinge is a field of short cuts/);
  await guide.getByRole('button', { name: 'Got it' }).click();
  await guide.waitFor({ state: 'detached', timeout: 15000 });
  await page.close();
});

test('the status bar gives the used size in inches when the units are inches', async () => {
  const page = await studio.openEditor();
  const status = page.getByTestId('status-bar');
  await status.filter({ hasText: /Used [\d.]+ × [\d.]+ mm/ }).waitFor({ timeout: 15000 });
  await page.getByRole('button', { name: 'inch', exact: true }).click();
  await status.filter({ hasText: /Parts \d+ · Used \d+(\.\d{1,3})? × \d+(\.\d{1,3})? in/ }).waitFor({ timeout: 5000 });
  await page.getByRole('button', { name: 'mm', exact: true }).click();
  await status.filter({ hasText: /Used [\d.]+ × [\d.]+ mm/ }).waitFor({ timeout: 5000 });
  await page.close();
});
