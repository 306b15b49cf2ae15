import { test } from 'node:test';
import assert from 'node:assert/strict';
import type { Arranged } from './engine';
import { previewSvg } from './preview';

const arranged = (outline: string): Arranged => ({
  sheets: [{ w: 100, h: 50, label: 'Laser bed 100 × 50' }],
  parts: [{ name: 'BASE', box: [0, 0, 10, 10], outline }],
  items: [{ part: 0, sheet: 0, x: 5, y: 5 }],
  issues: [], summary: '', fit: '', fits: true, sheetCount: 1, thickness: 3,
});

test('path text from the engine cannot leave its attribute', () => {
  const svg = previewSvg(arranged('M0 0"/><script>alert(1)</script><path d="'));
  assert.ok(!svg.includes('<script>'));
  assert.ok(svg.includes('&quot;/&gt;&lt;script&gt;'));
  assert.equal(previewSvg(null), '');
});

test('the preview places each part where the layout puts it', () => {
  assert.match(previewSvg(arranged('M 0,0 L 10,0 L 10,10 Z')), /<path transform="translate\(5 5\)" d="M 0,0 L 10,0 L 10,10 Z"\/>/);
});
