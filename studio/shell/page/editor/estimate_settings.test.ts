import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withInterval, withPasses, withPrice, withSpeed } from './estimate_settings';

test('speeds: a new speed has one pass, passes round up to at least 1, an empty speed removes the row', () => {
  let s = withSpeed({ machine: 'k40' }, 'k40', 'cut', '12');
  assert.deepEqual(s.speeds, { k40: { cut: { speed: 12, passes: 1 } } });
  s = withPasses(s, 'k40', 'cut', '2.6');
  assert.deepEqual(s.speeds?.k40.cut, { speed: 12, passes: 3 });
  for (const ignored of ['0', '-1', '', 'x']) assert.equal(withPasses(s, 'k40', 'cut', ignored), s);
  assert.equal(withPasses(s, 'k40', 'score', '2'), s);
  s = withSpeed(s, 'k40', 'cut', '20');
  assert.deepEqual(s.speeds?.k40.cut, { speed: 20, passes: 3 });
  for (const removed of ['', '0', '-3']) assert.deepEqual(withSpeed(s, 'k40', 'cut', removed).speeds, {});
});

test('interval and price: out of range intervals are not kept, an empty price is none', () => {
  const s = { machine: 'k40', interval: 0.1, price: 4 };
  const cases: [string, number][] = [['0.05', 0.05], ['0.005', 0.1], ['3', 0.1], ['', 0.1], ['2', 2]];
  for (const [text, interval] of cases) assert.equal(withInterval(s, text).interval, interval, text);
  assert.equal(cases.length, 5);
  assert.equal(withPrice(s, '').price, null);
  assert.equal(withPrice(s, '12.5').price, 12.5);
  assert.equal(withPrice(s, '-2').price, 0);
  assert.equal(withPrice(s, 'abc'), s);
});
