import { test } from 'node:test';
import assert from 'node:assert/strict';
import { previewSvg } from './preview';

test('path text from the engine cannot leave its attribute', () => {
  const svg = previewSvg({
    sheets: [{ w: 100, h: 50, label: 'Laser bed 100 × 50' }],
    items: [{ sheet: 0, x: 5, y: 5, paths: [{ layer: 'outline', d: 'M0 0"/><script>alert(1)</script><path d="' }] }],
    issues: [], summary: '', fit: '', thickness: 3,
  });
  assert.ok(!svg.includes('<script>'));
  assert.ok(svg.includes('&quot;/&gt;&lt;script&gt;'));
  assert.equal(previewSvg(null), '');
});
