import { test } from 'node:test';
import assert from 'node:assert/strict';
import { buildDelay, ChangeQueue, coalesce, Latest, type QueuedChange } from './schedule';

test('builds wait for a pause only after a slow one, at the hinge box’s pace or the engine’s own', () => {
  assert.deepEqual([0, 40, 41, 500].map((ms) => buildDelay(ms)), [0, 0, 120, 120]);
  assert.deepEqual([0, 30, 31, 500].map((ms) => buildDelay(ms, { slowMs: 30, pauseMs: 150 })), [0, 0, 150, 150]);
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

test('waiting changes merge while their commit flags agree; a material pick stays on its own', () => {
  const waiting: QueuedChange[] = [
    { change: { W: 141 }, commit: false },
    { change: { W: 142, fit: { mode: 'auto' } }, commit: false },
    { change: { fit: { sheets: 2 } }, commit: false, toast: 'Fine hinge style' },
    { change: { W: 143 }, commit: true },
    { change: { material: 'mdf3' }, commit: true, material: { T: 3 } },
    { change: { D: 80 }, commit: true },
  ];
  assert.deepEqual(coalesce(waiting), [
    { change: { W: 142, fit: { mode: 'auto', sheets: 2 } }, commit: false, toast: 'Fine hinge style' },
    { change: { W: 143 }, commit: true },
    { change: { material: 'mdf3' }, commit: true, material: { T: 3 } },
    { change: { D: 80 }, commit: true },
  ]);
});

test('the queue runs one change at a time, each after the one before, merging what piled up', async () => {
  const ran: unknown[] = [];
  let release: () => void = () => {};
  const queue = new ChangeQueue(async (change) => {
    ran.push(change.change);
    await new Promise<void>((done) => (release = done));
  });
  queue.push({ change: { W: 150 }, commit: true });
  queue.push({ change: { W: 160 }, commit: true });
  queue.push({ change: { H: 80 }, commit: true });
  assert.deepEqual(ran, [{ W: 150 }]);
  release();
  await new Promise((done) => setTimeout(done, 0));
  assert.deepEqual(ran, [{ W: 150 }, { W: 160, H: 80 }]);
  release();
});

test('while a pause is asked for, changes wait for quiet and go as one request', async () => {
  const ran: unknown[] = [];
  const queue = new ChangeQueue(async (change) => {
    ran.push(change.change);
  }, () => 20);
  queue.push({ change: { W: 150 }, commit: true });
  await new Promise((done) => setTimeout(done, 5));
  queue.push({ change: { W: 160 }, commit: true });
  queue.push({ change: { H: 80 }, commit: true });
  assert.deepEqual(ran, []);
  await queue.idle();
  assert.deepEqual(ran, [{ W: 160, H: 80 }]);
});

test('a change that fails does not stop the ones after it', async () => {
  const ran: unknown[] = [];
  const queue = new ChangeQueue(async (change) => {
    ran.push(change.change);
    if ('bad' in change.change) throw new Error('refused');
  });
  queue.push({ change: { bad: 1 }, commit: true });
  queue.push({ change: { W: 1 }, commit: false });
  await new Promise((done) => setTimeout(done, 0));
  assert.deepEqual(ran, [{ bad: 1 }, { W: 1 }]);
});

test('idle settles once every change pushed so far has run', async () => {
  const ran: number[] = [];
  const queue = new ChangeQueue(async (change) => {
    await new Promise((done) => setTimeout(done, 5));
    ran.push(change.change.W as number);
  });
  await queue.idle();
  queue.push({ change: { W: 1 }, commit: true });
  queue.push({ change: { W: 2 }, commit: false });
  await queue.idle();
  assert.deepEqual(ran, [1, 2]);
});
