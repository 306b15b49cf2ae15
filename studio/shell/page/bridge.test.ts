import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Bridge, type Envelope, type Transport, toCommandError } from './bridge';

function fakeTransport(answer: (command: string) => Promise<Envelope>): Transport & { fire(e: string, p: unknown): void } {
  let deliver: (event: string, payload: unknown) => void = () => {};
  return {
    send: (command) => answer(command),
    listen: (d) => {
      deliver = d;
    },
    fire: (event, payload) => deliver(event, payload),
  };
}

test('every failure becomes a CommandError', () => {
  const cases: [unknown, unknown][] = [
    [{ kind: 'io', message: 'Could not save settings.' }, { kind: 'io', message: 'Could not save settings.' }],
    ['invalid args "request" for command "save_file"', { kind: 'server', message: 'invalid args "request" for command "save_file"' }],
    [new Error('socket hang up'), { kind: 'server', message: 'Something went wrong.' }],
    [{ kind: 'io' }, { kind: 'server', message: 'Something went wrong.' }],
    [null, { kind: 'server', message: 'Something went wrong.' }],
  ];
  for (const [failure, expected] of cases) assert.deepEqual(toCommandError(failure), expected);
});

test('invoke answers the result or throws the error of the envelope', async () => {
  const bridge = new Bridge(
    fakeTransport(async (command) => {
      if (command === 'app_info') return { ok: { version: '1.39.46', server: '', signedIn: false } };
      if (command === 'open_file') return { error: { kind: 'not_found', message: 'That file is no longer there.' } };
      if (command === 'broken') throw new TypeError('Failed to fetch');
      return { failure: 'Unknown command "x".' };
    }),
  );
  assert.deepEqual(await bridge.invoke('app_info'), { version: '1.39.46', server: '', signedIn: false });
  await assert.rejects(bridge.invoke('open_file'), { kind: 'not_found', message: 'That file is no longer there.' });
  await assert.rejects(bridge.invoke('x'), { kind: 'server', message: 'Unknown command "x".' });
  await assert.rejects(bridge.invoke('broken'), { kind: 'server', message: 'Something went wrong.' });
});

test('events reach their listeners until they stop listening', () => {
  const transport = fakeTransport(async () => ({ ok: null }));
  const bridge = new Bridge(transport);
  const heard: unknown[] = [];
  const stop = bridge.listen('open-file-request', (payload) => heard.push(payload));
  transport.fire('open-file-request', null);
  transport.fire('web-page', { path: '/' });
  stop();
  transport.fire('open-file-request', 2);
  assert.deepEqual(heard, [null]);
});
