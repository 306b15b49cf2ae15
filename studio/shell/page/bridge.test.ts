import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Bridge, type CommandError, type Envelope, type Transport, toCommandError, UPDATE_REQUIRED_EVENT } from './bridge';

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

test('saveFile sends Base64 bytes and tells saved from cancelled', async () => {
  const { createPlatform } = await import('./platform');
  const sent: Record<string, unknown>[] = [];
  const events: string[] = [];
  (globalThis as { window?: unknown }).window = { dispatchEvent: (e: Event) => events.push(e.type) };
  let answerPath: string | null = '/home/maker/Box.CRVP';
  const bridge = new Bridge(fakeTransport(async () => ({ ok: { path: answerPath } })));
  const original = bridge.invoke.bind(bridge);
  bridge.invoke = (async (command: string, args: Record<string, unknown> = {}) => {
    sent.push({ command, ...args });
    return original(command, args);
  }) as typeof bridge.invoke;
  const router = { path: () => '/', search: () => '', navigate: () => {}, subscribe: () => () => {} };
  const adapter = createPlatform(bridge, router);
  const saved = await adapter.saveFile({ name: 'Box.crvp', data: 'héllo', mime: 'application/json', intent: 'save' });
  assert.deepEqual(saved, { saved: true, path: '/home/maker/Box.CRVP', message: 'Saved Box.CRVP' });
  assert.deepEqual(sent[0], { command: 'save_file', request: { name: 'Box.crvp', data: 'aMOpbGxv', mime: 'application/json', toExportFolder: false } });
  assert.deepEqual(events, ['corvane-project-saved']);
  await adapter.saveFile({ name: 'Shelf.crvp', data: new Uint8Array([0x50, 0x4b]), mime: 'application/zip', intent: 'save' });
  assert.deepEqual(events, ['corvane-project-saved']);  // a Studio project keeps its own thumbnail
  answerPath = null;
  const cancelled = await adapter.saveFile({ name: 'a.svg', data: new Uint8Array([1]), mime: 'image/svg+xml', intent: 'export' });
  assert.deepEqual(cancelled, { saved: false, message: 'Not saved' });
  assert.equal((sent[2].request as { toExportFolder: boolean }).toExportFolder, true);
});

test('a refusal for an old version from any command is announced once, with the minimum version, and still thrown', async () => {
  const refusals: Record<string, Envelope> = {
    me: { error: { kind: 'update_required', message: 'Update Corvane to continue.', status: 426, minimumVersion: '1.50.0' } },
    api_request: { error: { kind: 'server', message: 'Update needed.', status: 426 } },
    save_file: { error: { kind: 'io', message: 'The disk is full.' } },
    app_info: { failure: 'update_required' },
  };
  const bridge = new Bridge(fakeTransport(async (command) => refusals[command]));
  const heard: CommandError[] = [];
  bridge.listen(UPDATE_REQUIRED_EVENT, (payload) => heard.push(payload as CommandError));
  for (const command of Object.keys(refusals)) await assert.rejects(bridge.invoke(command));
  assert.deepEqual(heard.map((e) => e.minimumVersion ?? null), ['1.50.0', null]);
});
