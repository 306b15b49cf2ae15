import { test } from 'node:test';
import assert from 'node:assert/strict';
import { dismissed, downloadProgress, readUpdateState, settingsLine, updateSize } from './updates';

const info = { version: '1.40.0', current: '1.39.46', notes: 'Faster boxes.', date: '2025-03-01', size: 12_900_000 };
const at = () => '14:05';

test('the settings line follows the phase', () => {
  const lines = [
    [{ phase: 'idle' }, 'Not checked yet in this session.'],
    [{ phase: 'checking' }, 'Checking for updates…'],
    [{ phase: 'none', checkedAt: 1 }, 'Corvane is up to date (checked 14:05).'],
    [{ phase: 'available', info }, 'Version 1.40.0 is available (12.3 MB).'],
    [{ phase: 'available', info: { ...info, size: null } }, 'Version 1.40.0 is available.'],
    [{ phase: 'downloading', info, done: 10, total: 20 }, 'Downloading the update…'],
    [{ phase: 'installing', info }, 'Installing the update…'],
    [{ phase: 'restarting', info }, 'Restarting…'],
    [{ phase: 'error', message: 'The update failed. Your current version is unchanged. Try again later.' }, 'The update failed. Your current version is unchanged. Try again later.'],
  ] as const;
  for (const [state, line] of lines) assert.equal(settingsLine(readUpdateState(state), at), line);
});

test('sizes read as MB with one decimal above 1 MiB, else whole KB of at least 1', () => {
  assert.deepEqual([300, 1024 * 1024, 1024 * 1024 + 1, 5_500_000].map(updateSize), ['1 KB', '1024 KB', '1.0 MB', '5.2 MB']);
});

test('a download shows its percentage of the total, or the bytes so far when the total is unknown', () => {
  assert.deepEqual(downloadProgress({ phase: 'downloading', done: 512 * 1024, total: 2 * 1024 * 1024 + 10 }), { text: '24% of 2.0 MB', fraction: (512 * 1024) / (2 * 1024 * 1024 + 10) });
  assert.deepEqual(downloadProgress({ phase: 'downloading', done: 3 * 1024 * 1024, total: null }), { text: '3.0 MB downloaded', fraction: null });
});

test('a host record is read defensively', () => {
  assert.deepEqual(readUpdateState({ phase: 'exploded', info: 'x', done: -3, message: 7 }), { phase: 'idle' });
  assert.equal(readUpdateState({ phase: 'available', info: { ...info, notes: 'n'.repeat(6000) } }).info?.notes.length, 5000);
});

test('Later returns a found release, a failure or "up to date" to idle and keeps the release', () => {
  assert.deepEqual(dismissed({ phase: 'available', info }), { phase: 'idle', info });
  assert.deepEqual(dismissed({ phase: 'error', message: 'x' }), { phase: 'idle' });
  assert.equal(dismissed({ phase: 'downloading', info, done: 1 }).phase, 'downloading');
});
