// The font picker of a text field: previews of the design's text with what a font lacks, search and
// filters, fonts that cannot set the text listed last, upload with its checks, and removal with its prompt
// (the design returns to the default font); what the picker did is told in toasts.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { screenshot, startStudio } from './harness.mjs';

const fixtures = path.join(path.dirname(fileURLToPath(import.meta.url)), '../../studio/document/text/tests/fixtures');
let studio;

before(async () => {
  studio = await startStudio();
});

after(async () => {
  await studio?.close();
});

test('a maker previews, picks, uploads and removes fonts for the text under the box', async () => {
  const page = await studio.openEditor();
  const text = page.locator('.section-host:not([hidden]) input[data-field="baseText"]');
  await text.fill('Łódź');
  await text.press('Enter');
  const picker = page.getByTestId('font-picker-f-baseTextFont');
  const chosen = await picker.textContent();
  await picker.click();
  const popover = page.getByTestId('font-popover');
  assert.match(await popover.getByRole('searchbox').getAttribute('placeholder'), /^Search \d+ free fonts$/);

  // A font that sets every letter of the text carries no tag (an uploaded one without them does, below).
  await popover.getByRole('searchbox').fill('Fredoka');
  const fredoka = popover.locator('[data-font="fredoka"]');
  await fredoka.locator('svg.font-preview').waitFor({ timeout: 15000 });
  assert.equal(await fredoka.getByTestId('font-lacks').count(), 0, 'Fredoka sets “Łódź”');
  await popover.getByRole('searchbox').fill('no such font at all');
  await popover.getByText('No fonts match. Try another word or pick All.').waitFor();
  await popover.getByRole('searchbox').fill('');
  await screenshot(page, 'font-picker.png');
  // Fonts that lack a letter of the text come after every font that sets it all.
  await page.waitForFunction(() => {
    const ids = [...document.querySelectorAll('[data-testid="font-popover"] .font-list [data-font]')].map((row) => row.getAttribute('data-font'));
    return ids.indexOf('stardos-stencil') > ids.indexOf('allerta-stencil') && ids.indexOf('dancing-script') > ids.indexOf('allerta-stencil');
  }, null, { timeout: 10000 });

  // Upload: a file that is no font is refused with one sentence; a TrueType font is added and picked.
  const upload = popover.getByTestId('font-upload');
  await upload.setInputFiles({ name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('hello') });
  const toasts = page.locator('.toast');
  await toasts.filter({ hasText: 'Use a .ttf, .otf or .woff font file' }).waitFor({ timeout: 10000 });
  await upload.setInputFiles({ name: 'ascii-only.ttf', mimeType: 'font/ttf', buffer: fs.readFileSync(path.join(fixtures, 'ascii-only.ttf')) });
  const addedToast = toasts.filter({ hasText: /^Added .+ on this device/ });
  await addedToast.waitFor({ timeout: 10000 });
  const added = (await addedToast.locator('.toast-text').textContent()).replace(/^Added (.+) on this device$/, '$1');
  await page.waitForFunction((name) => document.querySelector('[data-testid="font-picker-f-baseTextFont"]')?.textContent === name, added, { timeout: 10000 });
  await popover.getByRole('button', { name: 'Yours' }).click();
  const own = popover.locator('.font-list [data-font^="upload:"]');
  assert.equal(await own.count(), 1);
  // The uploaded font has no "Ł" either, and says so.
  await own.getByTestId('font-lacks').waitFor({ timeout: 15000 });
  assert.match(await own.getByTestId('font-lacks').textContent(), /^Lacks “Ł” “ó” “ź”$/);

  // Removing asks first, then the design returns to the section's default font.
  await popover.getByRole('button', { name: `Remove ${added}` }).click();
  await popover.getByText(`Remove ${added} from this device?`).waitFor();
  await popover.getByRole('alertdialog').getByRole('button', { name: 'Remove' }).click();
  await toasts.filter({ hasText: `Removed ${added} from this device` }).waitFor({ timeout: 10000 });
  await page.waitForFunction((name) => document.querySelector('[data-testid="font-picker-f-baseTextFont"]')?.textContent === name, chosen, { timeout: 10000 });
  assert.equal(await popover.getByRole('button', { name: 'Yours' }).count(), 0);
  await page.close();
});
