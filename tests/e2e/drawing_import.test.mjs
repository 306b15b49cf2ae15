// Drawings and pictures from outside in the editor: Import… and a drop read an SVG, a DXF or a picture
// into a new Studio project
// (what was read is shown: objects, layers, size, warnings) that saves as a project file of its own;
// a file that cannot be read gets one sentence and the design stays as it was.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { screenshot, startStudio } from './harness.mjs';

let studio;
let answered;

before(async () => {
  studio = await startStudio({ env: (home) => ({ CORVANE_DIALOG_ANSWER: path.join(home, 'Tea tray.svg') }) });
  answered = path.join(studio.home, 'Tea tray.svg');
});

after(async () => {
  await studio?.close();
});

const shown = (page) => page.locator('.section-host:not([hidden])');
const toast = (page, text) => page.locator('.toast-text', { hasText: text }).last().waitFor({ timeout: 15000 });
const dialog = (page) => page.getByTestId('imported-drawing');

const TRAY = `<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="50mm" viewBox="0 0 100 50">
  <rect x="5" y="5" width="90" height="40" rx="4" fill="none" stroke="#FF0000" stroke-width="0.2"/>
  <circle cx="50" cy="25" r="8" fill="none" stroke="#0000FF" stroke-width="0.2"/>
  <text x="10" y="20">Tea</text>
</svg>`;
const SQUARE_DXF = ['0', 'SECTION', '2', 'ENTITIES', '0', 'LWPOLYLINE', '8', '0', '90', '4', '70', '1',
  '10', '0', '20', '0', '10', '40', '20', '0', '10', '40', '20', '30', '10', '0', '20', '30', '0', 'ENDSEC', '0', 'EOF', ''].join('\n');
// A 96 x 48 pixel PNG: 25.4 x 12.7 mm at 96 pixels per inch.
const PNG = 'iVBORw0KGgoAAAANSUhEUgAAAGAAAAAwCAIAAABhdOiYAAAAVklEQVR42u3QQQkAAAgEsItjHGMbywb+hcESLNPFIQoECRIkSJAgQYIQJEiQIEGCBAlCkCBBggQJEiQIQYIECRIkSJAgQQgSJEiQIEGCBCFIkCBBgn5YMRWBSxuBGLwAAAAASUVORK5CYII=';

// Drops a file made in the page on the editor, as a file manager would (`base64` for binary content).
async function drop(page, name, text, base64 = false) {
  await page.evaluate(([fileName, content, binary]) => {
    const transfer = new DataTransfer();
    const bytes = binary ? Uint8Array.from(atob(content), (c) => c.charCodeAt(0)) : content;
    transfer.items.add(new File([bytes], fileName));
    document.querySelector('[data-testid="layout-canvas"]').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, [name, text, base64]);
}

test('Import… reads an SVG drawing and saves it as a Studio project file', async () => {
  fs.writeFileSync(answered, TRAY);
  const page = await studio.openEditor();
  const sent = [];
  page.on('request', (request) => {
    if (request.url().endsWith('/command/save_file')) sent.push(JSON.parse(request.postData()).request);
  });
  await shown(page).getByRole('button', { name: 'Import…' }).click();
  await dialog(page).waitFor({ timeout: 15000 });
  assert.equal(await page.getByTestId('imported-drawing-summary').textContent(), '2 objects on 2 layers, 100 × 50 mm.');
  assert.match(await page.getByTestId('imported-drawing-warnings').textContent(), /1 text object was skipped\./);
  await screenshot(page, 'drawing-imported.png');

  await page.getByRole('button', { name: 'Save Studio project…' }).click();
  await toast(page, 'Saved Tea tray');
  assert.equal(sent.length, 1);
  assert.equal(sent[0].name, 'Tea tray.crvp');
  // The headless dialog answers every question with one path; the host gives it the project's extension.
  const written = fs.readdirSync(studio.home).filter((name) => name.endsWith('.crvp'));
  assert.equal(written.length, 1);
  assert.equal(fs.readFileSync(path.join(studio.home, written[0])).subarray(0, 2).toString(), 'PK');
  assert.equal(await dialog(page).count(), 0);
  await page.close();
});

test('a dropped drawing or picture is read, or refused in one sentence leaving the design as it was', async () => {
  const page = await studio.openEditor();
  const width = await shown(page).locator('input[data-field="W"]').inputValue();
  const read = [
    ['bracket.dxf', SQUARE_DXF, false, '1 object on 1 layer, 40 × 30 mm.'],
    ['swatch.png', PNG, true, '1 object on 1 layer, 25.4 × 12.7 mm.'],
  ];
  for (const [name, content, binary, summary] of read) {
    await drop(page, name, content, binary);
    await dialog(page).waitFor({ timeout: 15000 });
    assert.equal(await page.getByTestId('imported-drawing-summary').textContent(), summary);
    if (binary) await screenshot(page, 'picture-imported.png');
    await page.locator('.dialog-actions').getByRole('button', { name: 'Close' }).click();
  }
  assert.equal(read.length, 2);

  const refused = [
    ['broken.dxf', '0\nSECTION\nnot a code\n', 'This is not an ASCII DXF file.'],
    ['words.svg', '<svg xmlns="http://www.w3.org/2000/svg"><text>Hi</text></svg>', 'The SVG has no paths to cut. Convert text to paths and try again.'],
    ['notes.svg', 'hello', 'This file is not an SVG drawing.'],
    ['photo.jpg', 'not a photo', 'That image could not be read.'],
  ];
  for (const [name, text, sentence] of refused) {
    await drop(page, name, text);
    await toast(page, sentence);
  }
  assert.equal(refused.length, 4);
  assert.equal(await dialog(page).count(), 0);
  assert.equal(await shown(page).locator('input[data-field="W"]').inputValue(), width);
  await page.close();
});
