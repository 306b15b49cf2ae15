import { test } from 'node:test';
import assert from 'node:assert/strict';
import { buildDelay, Latest } from './schedule';

test('builds wait for a pause only after a slow one', () => {
  assert.deepEqual([0, 40, 41, 500].map(buildDelay), [0, 0, 120, 120]);
});

test('an older answer is not the newest once a newer request was made', async () => {
  const latest = new Latest();
  const shown: string[] = [];
  const answer = (id: number, text: string, ms: number) =>
    new Promise<void>((done) => setTimeout(() => {
      if (latest.isNewest(id)) shown.push(text);
      done();
    }, ms));
  const slow = answer(latest.next(), 'old', 30);
  const quick = answer(latest.next(), 'new', 5);
  await Promise.all([slow, quick]);
  assert.deepEqual(shown, ['new']);
});
