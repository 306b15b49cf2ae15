import { startStudio } from './harness.mjs';
const studio = await startStudio();
const page = await (await studio.browser.newContext({ viewport: { width: 1360, height: 860 } })).newPage();
page.on('pageerror', (e) => console.log('pageerror', e.message));
page.on('console', (m) => m.type() === 'error' && console.log('console', m.text()));
await page.goto(studio.address);
await page.getByTestId('layout-canvas').waitFor({ timeout: 15000 });
await page.waitForTimeout(2500);
await page.screenshot({ path: '/tmp/shot1.png' });
await page.locator('[data-picker="lid"]').click();
await page.waitForTimeout(800);
await page.screenshot({ path: '/tmp/shot2.png' });
await page.locator('[data-rail="lid-flip"]').click();
await page.waitForTimeout(1500);
for (const [i, y] of [[3, 700], [4, 1500], [5, 2400], [6, 3300]]) {
  await page.locator('.dock').evaluate((d, y) => d.scrollTop = y, y);
  await page.waitForTimeout(300);
  await page.screenshot({ path: `/tmp/shot${i}.png` });
}
await studio.close();
