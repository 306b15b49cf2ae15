import { test } from 'node:test';
import assert from 'node:assert/strict';
import { savedStatus } from './batch_dialog';

test('the rows line names the file as it was saved', () => {
  const cases: [string, string, string, string][] = [
    ['Saved tag-batch.zip: 3 of 3 rows', 'tag-batch.zip', 'Saved tag-batch (2).zip', 'Saved tag-batch (2).zip: 3 of 3 rows'],
    ['Saved tag-batch.zip: 2 of 3 rows, 1 skipped (see summary.csv)', 'tag-batch.zip', 'Saved tag-batch.zip',
      'Saved tag-batch.zip: 2 of 3 rows, 1 skipped (see summary.csv)'],
    ['Something else', 'tag-batch.zip', 'Saved tag-batch.zip', 'Saved tag-batch.zip'],
  ];
  for (const [status, zip, saved, shown] of cases) assert.equal(savedStatus(status, zip, saved), shown);
});
