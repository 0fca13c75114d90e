// Adds up what the three test runners reported into one closing line, after the names of the
// tests that failed: the end of a long run's output is what a reader of a failed run sees first.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

const dir = process.argv[2];
const read = (name) => {
  try {
    // Runners colour their output when they think a terminal reads it.
    return readFileSync(join(dir, name), 'utf8').replace(/\x1b\[[0-9;]*m/g, '');
  } catch {
    return '';
  }
};

let passed = 0;
let failed = 0;
const failures = [];

const nativeLog = read('native.log');
const native = nativeLog.match(/(\d+)% tests passed, (\d+) tests failed out of (\d+)/);
if (native) {
  failed += Number(native[2]);
  passed += Number(native[3]) - Number(native[2]);
}
const nativeFailed = nativeLog.split('The following tests FAILED:')[1] ?? '';
for (const line of nativeFailed.split('\n')) {
  const name = line.match(/^\s*\d+ - (.+)$/)?.[1];
  if (name) failures.push(`native: ${name}`);
}
for (const log of ['pages.log', 'browser.log']) {
  const text = read(log);
  const vitest = text.match(/Tests\s+(?:(\d+) failed \| )?(\d+) passed/);
  if (vitest) {
    failed += Number(vitest[1] ?? 0);
    passed += Number(vitest[2]);
  }
  for (const line of text.split('\n')) {
    const name = line.match(/^\s*FAIL\s+(.+)$/)?.[1];
    if (name) failures.push(`${log.replace('.log', '')}: ${name}`);
  }
}
const e2e = read('e2e.log');
passed += Number(e2e.match(/^# pass (\d+)/m)?.[1] ?? 0);
failed += Number(e2e.match(/^# fail (\d+)/m)?.[1] ?? 0);
// A test cancelled because its suite's set-up failed did not pass either.
failed += Number(e2e.match(/^# cancelled (\d+)/m)?.[1] ?? 0);
for (const line of e2e.split('\n')) {
  const name = line.match(/^\s*not ok \d+ - (.+)$/)?.[1];
  if (name) failures.push(`e2e: ${name}`);
}

for (const failure of failures) console.log(`failed: ${failure}`);
console.log(`${passed} passed, ${failed} failed`);
