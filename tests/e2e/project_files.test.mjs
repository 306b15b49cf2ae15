// Project files in the editor: Save writes the open file again while Save as asks where, a saved file
// opens again, Import takes a file's settings as one undoable step, and files dropped on the page open
// (project files), hand over to their own section, or are refused with one sentence; a save the view
// cannot hand over shows the file to copy, and so does an export (one that is not text says it cannot).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { answerCommand, screenshot, startStudio } from './harness.mjs';

let studio;
let saved;

before(async () => {
  studio = await startStudio({ env: (home) => ({ CORVANE_DIALOG_ANSWER: path.join(home, 'box.crvp') }) });
  saved = path.join(studio.home, 'box.crvp');
});

after(async () => {
  await studio?.close();
});

const shown = (page) => page.locator('.section-host:not([hidden])');
const width = (page) => shown(page).locator('input[data-field="W"]');
const toast = (page, text) => page.locator('.toast-text', { hasText: text }).last().waitFor({ timeout: 15000 });
const savedWidth = () => JSON.parse(fs.readFileSync(saved, 'utf8')).params.W;

async function setWidth(page, value) {
  await width(page).fill(value);
  await width(page).press('Enter');
  await page.waitForFunction((v) => document.querySelector('.section-host:not([hidden]) input[data-field="W"]')?.value === v, value);
}

// Drops a file made in the page on the editor, as a file manager would.
async function drop(page, name, text) {
  await page.evaluate(([fileName, content]) => {
    const transfer = new DataTransfer();
    const bytes = content.startsWith('PK') ? new TextEncoder().encode(content) : content;
    transfer.items.add(new File([bytes], fileName));
    document.querySelector('[data-testid="layout-canvas"]').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, [name, text]);
}

const project = (product, params) => JSON.stringify({ app: 'Corvane', product, version: 1, params });

test('Save writes the open file again, Save as asks where, and the file opens again', async () => {
  const page = await studio.openEditor();
  const sent = [];
  page.on('request', (request) => {
    if (request.url().endsWith('/command/save_file')) sent.push(JSON.parse(request.postData()).request);
  });
  await setWidth(page, '163');
  await shown(page).getByRole('button', { name: 'Save', exact: true }).click();
  await toast(page, 'Saved box.crvp');
  assert.equal(savedWidth(), 163);
  assert.equal(await page.getByTestId('save-status').textContent(), 'Saved to box.crvp');

  await setWidth(page, '171');
  await page.getByTestId('save-status').filter({ hasText: 'box.crvp • unsaved changes' }).waitFor({ timeout: 5000 });
  await shown(page).getByRole('button', { name: 'Save', exact: true }).click();
  await page.getByTestId('save-status').filter({ hasText: 'Saved to box.crvp' }).waitFor({ timeout: 10000 });
  assert.equal(savedWidth(), 171);
  await shown(page).getByRole('button', { name: 'Save as…' }).click();
  for (let i = 0; i < 50 && sent.length < 3; i += 1) await page.waitForTimeout(100);
  // The first save and Save as ask where; the second names the file it writes again.
  assert.deepEqual(sent.map((request) => request.path ?? null), [null, saved, null]);
  await page.close();

  const reopened = await studio.openEditor();
  await shown(reopened).getByRole('button', { name: 'Open…' }).click();
  await toast(reopened, 'Opened box.crvp');
  assert.equal(await width(reopened).inputValue(), '171');
  assert.equal(await reopened.getByTestId('save-status').textContent(), 'Saved to box.crvp');
  await reopened.close();
});

test('Import takes the settings of a project file as one step that Ctrl+Z undoes', async () => {
  const page = await studio.openEditor();
  fs.writeFileSync(saved, project('hinge-box', { W: 144 }));
  await setWidth(page, '120');
  await shown(page).getByRole('button', { name: 'Import…' }).click();
  await toast(page, 'Imported the settings from box.crvp. Ctrl+Z undoes it.');
  await page.waitForFunction(() => document.querySelector('.section-host:not([hidden]) input[data-field="W"]')?.value === '144');
  // The design imported into is still no file of its own.
  assert.doesNotMatch(await page.getByTestId('save-status').textContent(), /box\.crvp/);
  await shown(page).getByRole('button', { name: 'Undo' }).click();
  await page.waitForFunction(() => document.querySelector('.section-host:not([hidden]) input[data-field="W"]')?.value === '120');
  await page.close();
});

test('a file dropped on the page opens, hands over, or is refused in one sentence', async () => {
  const page = await studio.openEditor();
  await drop(page, 'dropped.crvp', project('hinge-box', { W: 151 }));
  await toast(page, 'Opened dropped.crvp');
  await page.waitForFunction(() => document.querySelector('.section-host:not([hidden]) input[data-field="W"]')?.value === '151');
  assert.equal(await page.getByTestId('save-status').textContent(), 'Saved to dropped.crvp');

  const refused = [
    ['future.crvp', project('laser-robot', { W: 10 }), 'That project was made with a newer version of Corvane. Update the app to open it.'],
    ['notes.txt', 'hello', 'Import takes Corvane project files (.crvp), SVG or DXF drawings and PNG, JPEG or WebP pictures here.'],
    ['broken.crvp', '{"app":', 'That file is not a Corvane project.'],
    ['studio.crvp', 'PK\u0003\u0004', 'Studio projects open in the online Studio, which this build does not have.'],
  ];
  for (const [name, text, sentence] of refused) {
    await drop(page, name, text);
    await toast(page, sentence);
    assert.equal(await width(page).inputValue(), '151', `${name} left the design as it was`);
  }
  assert.equal(refused.length, 4);
  assert.deepEqual(await studio.command('local_project_list'), { ok: [] }, 'no hidden Studio project was made');

  await drop(page, 'tag.crvp', project('keychain', { W: 77 }));
  await page.waitForFunction(() => window.location.hash === '#/editor/keychain', null, { timeout: 10000 });
  await toast(page, 'Opened tag.crvp');
  // The file stays open in the editor that took it.
  await shown(page).getByTestId('file-name').filter({ hasText: /^tag\.crvp$/ }).waitFor({ timeout: 10000 });
  await page.getByTestId('save-status').filter({ hasText: /^Saved to tag\.crvp$/ }).waitFor({ timeout: 10000 });
  await screenshot(page, 'project-dropped-handover.png');
  // And back: the hinge box's editor, kept open behind, takes its own file.
  await drop(page, 'box2.crvp', project('hinge-box', { W: 133 }));
  await page.waitForFunction(() => window.location.hash === '#/', null, { timeout: 10000 });
  await toast(page, 'Opened box2.crvp');
  await page.waitForFunction(() => document.querySelector('.section-host:not([hidden]) input[data-field="W"]')?.value === '133');
  await page.close();
});

test('a save the view cannot hand to the host shows the project text to copy', async () => {
  const page = await studio.openEditor();
  await answerCommand(page, 'save_file', { failure: 'The connection was lost.' });
  await shown(page).getByRole('button', { name: 'Save as…' }).click();
  const dialog = page.getByRole('dialog', { name: 'Copy your file' });
  await dialog.waitFor({ timeout: 10000 });
  assert.match(await dialog.textContent(), /This view can't start a download\. Copy the code below, paste it into a text editor and save it as .+\.crvp\./);
  const text = JSON.parse(await dialog.getByTestId('copy-file-text').inputValue());
  assert.equal(text.app, 'Corvane');
  assert.equal(text.product, 'hinge-box');
  await dialog.getByRole('button', { name: 'Done' }).click();
  assert.equal(await dialog.count(), 0);
  await page.close();
});

test('an export the view cannot hand to the host is offered to copy when it is text', async () => {
  const page = await studio.openEditor();
  await answerCommand(page, 'save_file', { failure: 'The connection was lost.' });
  await shown(page).getByTestId('export-svg').click();
  // The first export of this studio shows its notice first.
  const notice = page.getByRole('button', { name: 'Got it' });
  const dialog = page.getByRole('dialog', { name: 'Copy your file' });
  await notice.or(dialog).first().waitFor({ timeout: 10000 });
  if (await notice.count()) await notice.click();
  await dialog.waitFor({ timeout: 10000 });
  assert.match(await dialog.textContent(), /save it as .+\.svg\./);
  assert.match(await dialog.getByTestId('copy-file-text').inputValue(), /^<\?xml|^<svg/);
  await dialog.getByRole('button', { name: 'Done' }).click();

  await page.getByRole('button', { name: 'More…' }).click();
  const exportDialog = page.getByRole('dialog', { name: 'Export' });
  await exportDialog.getByLabel('PNG').check();
  await exportDialog.getByRole('button', { name: /^Export PNG/ }).click();
  await dialog.waitFor({ timeout: 10000 });
  assert.match(await dialog.textContent(), /\.png is not a text file, so it cannot be copied by hand/);
  assert.equal(await dialog.getByTestId('copy-file-text').count(), 0);
  await dialog.getByRole('button', { name: 'Done' }).click();
  await page.close();
});

test('a design travels as a share code and opens again from it as one undoable step', async () => {
  const page = await studio.openEditor();
  await setWidth(page, '144');
  await shown(page).getByRole('button', { name: 'Share…' }).click();
  const dialog = page.getByRole('dialog', { name: 'Share' });
  await dialog.getByText(/^\d+ characters\.$/).waitFor({ timeout: 10000 });
  const code = await dialog.getByTestId('share-code').inputValue();
  assert.match(code, /^1\.[A-Za-z0-9_-]+$/);
  await dialog.getByRole('button', { name: 'Done' }).click();

  await setWidth(page, '155');
  await shown(page).getByRole('button', { name: 'Share…' }).click();
  await dialog.getByTestId('share-open').fill('not a code');
  await dialog.getByRole('button', { name: 'Open', exact: true }).click();
  await toast(page, 'That is not a share code Corvane can open.');
  await dialog.getByTestId('share-open').fill(`http://127.0.0.1/app/editor/local?p=hinge#share=${code}`);
  await dialog.getByRole('button', { name: 'Open', exact: true }).click();
  await toast(page, /^Remixing “.+”: it is your design here now\. Ctrl\+Z returns to your last design\.$/);
  await page.waitForFunction(() => document.querySelector('.section-host:not([hidden]) input[data-field="W"]')?.value === '144');
  await page.keyboard.press('Control+z');
  await page.waitForFunction(() => document.querySelector('.section-host:not([hidden]) input[data-field="W"]')?.value === '155');
  await page.close();
});
