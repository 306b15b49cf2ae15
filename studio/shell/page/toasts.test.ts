import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Toaster } from './toasts';

function fakeTimers() {
  const due: { at: number; work: () => void }[] = [];
  let now = 0;
  return {
    set: (work: () => void, ms: number) => void due.push({ at: now + ms, work }),
    advance(ms: number) {
      now += ms;
      for (const timer of due.filter((t) => t.at <= now)) {
        due.splice(due.indexOf(timer), 1);
        timer.work();
      }
    },
  };
}

test('five quick toasts leave the last four on screen', () => {
  const toaster = new Toaster(fakeTimers());
  for (const text of ['one', 'two', 'three', 'four', 'five']) toaster.show(text);
  assert.deepEqual(toaster.list.map((t) => t.text), ['two', 'three', 'four', 'five']);
});

test('a toast with a path stays 9 seconds, others 5', () => {
  const timers = fakeTimers();
  const toaster = new Toaster(timers);
  toaster.show('Saved box.svg', 'ok', '/home/maker/box.svg');
  toaster.show('Settings reset to the defaults');
  timers.advance(4999);
  assert.equal(toaster.list.length, 2);
  timers.advance(1);
  assert.deepEqual(toaster.list.map((t) => t.text), ['Saved box.svg']);
  timers.advance(4000);
  assert.equal(toaster.list.length, 0);
});

test('listeners hear every change until they stop', () => {
  const toaster = new Toaster(fakeTimers());
  const heard: number[] = [];
  const stop = toaster.subscribe((list) => heard.push(list.length));
  const id = toaster.show('a');
  toaster.dismiss(id);
  toaster.dismiss(id);
  stop();
  toaster.show('b');
  assert.deepEqual(heard, [1, 0]);
});
