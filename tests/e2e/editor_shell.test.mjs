// The editor shell around a design: the autosave written when the page closes mid-edit, and the
// canvas's two-finger pinch through pointer events.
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
    await page.waitForFunction((n) => performance.getEntriesByName('field-to-layout').length > n, before, { timeout: 5000 });
    await page.close();
    const reopened = await studio.openEditor();
    assert.equal(await field(reopened, key).inputValue(), value, `${key} was kept`);
    await reopened.close();
  }
});
