import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fileToCopy, neverTaken } from './copy_file';

test('a file the view cannot hand over is offered as text only when it is text', () => {
  const utf8 = (text: string) => new TextEncoder().encode(text);
  const cases: [string | Uint8Array, string, string | null][] = [
    ['{"app":"Corvane"}', 'application/json', '{"app":"Corvane"}'],
    [utf8('<svg>Łódź</svg>'), 'image/svg+xml', '<svg>Łódź</svg>'],
    [utf8('0\nSECTION'), 'application/dxf', '0\nSECTION'],
    [utf8('<LightBurnProject/>'), 'application/xml', '<LightBurnProject/>'],
    [utf8('part,count'), 'text/csv', 'part,count'],
    [utf8('%PDF-1.4'), 'application/pdf', null],
    [new Uint8Array([0x89, 0x50, 0x4e, 0x47]), 'image/png', null],
    [new Uint8Array([0x50, 0x4b, 3, 4]), 'application/zip', null],
    [new Uint8Array([0xff, 0xfe, 0x00]), 'image/svg+xml', null],
  ];
  for (const [data, mime, text] of cases) assert.deepEqual(fileToCopy('f', data, mime), { name: 'f', text }, mime);
  assert.equal(neverTaken({ kind: 'server', message: 'Something went wrong.' }), true);
  assert.equal(neverTaken({ kind: 'io', message: 'The disk is full.' }), false);
});
