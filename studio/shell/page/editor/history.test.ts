import { test } from 'node:test';
import assert from 'node:assert/strict';
import { History } from './history';

test('a pending drag is undone in one step, then the committed steps follow', () => {
  const history = new History({ W: 140 });
  history.replace({ W: 150 });
  for (const W of [151, 155, 163]) history.replace({ W }, false);
  assert.ok(history.canUndo);
  assert.equal(history.undo(), true);
  assert.deepEqual(history.params, { W: 150 });
  assert.equal(history.undo(), true);
  assert.deepEqual(history.params, { W: 140 });
  assert.equal(history.undo(), false);
  assert.equal(history.redo(), true);
  assert.equal(history.redo(), true);
  assert.deepEqual(history.params, { W: 163 }, 'the undone drag comes back as one step');
});

test('after 101 commits the first record can no longer be reached', () => {
  const history = new History({ n: 0 });
  for (let n = 1; n <= 101; n += 1) history.commit({ n });
  let steps = 0;
  while (history.undo()) steps += 1;
  assert.equal(steps, 100);
  assert.deepEqual(history.params, { n: 1 });
});

test('a change after an undo empties redo; an equal record adds no step', () => {
  const history = new History({ W: 1 });
  history.commit({ W: 2 });
  history.undo();
  assert.ok(history.canRedo);
  history.commit({ W: 3 });
  assert.equal(history.canRedo, false);
  history.commit({ W: 3 });
  history.undo();
  assert.deepEqual(history.params, { W: 1 }, 'the equal commit was not a step of its own');
  assert.equal(history.canUndo, false);
});

test('redo keeps a change still pending: it becomes a step of its own and nothing is redone over it', () => {
  const history = new History({ W: 1 });
  history.commit({ W: 2 });
  history.undo();
  history.replace({ W: 5 }, false);
  assert.equal(history.redo(), false);
  assert.deepEqual(history.params, { W: 5 });
  assert.equal(history.canRedo, false);
  assert.equal(history.undo(), true);
  assert.deepEqual(history.params, { W: 1 }, 'the pending change was committed as one step');
  assert.equal(history.redo(), true);
  assert.deepEqual(history.params, { W: 5 });
});
