import { test } from 'node:test';
import assert from 'node:assert/strict';
import { shareNotes } from './share_dialog';

test('the share dialog gives the code’s length, warns past 8000 characters and names what stayed behind', () => {
  const code = (n: number) => '1.'.padEnd(n, 'a');
  const cases: [{ code: string; images: number; fonts: number }, string[]][] = [
    [{ code: code(120), images: 0, fonts: 0 }, ['120 characters.']],
    [{ code: code(8000), images: 1, fonts: 0 }, ['8000 characters.', 'Left out: 1 picture. The design shows its default picture instead.']],
    [{ code: code(8001), images: 0, fonts: 2 }, [
      '8001 characters. Some apps cut links this long; send a project file (File › Save project) instead.',
      'Left out: 2 uploaded fonts. Uploaded fonts stay on this device; the link uses the default font instead.',
    ]],
  ];
  for (const [shared, notes] of cases) assert.deepEqual(shareNotes(shared), notes);
});
