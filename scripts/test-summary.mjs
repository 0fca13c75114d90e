// Adds up what the three test runners reported into one closing line.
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

const native = read('native.log').match(/(\d+)% tests passed, (\d+) tests failed out of (\d+)/);
if (native) {
  failed += Number(native[2]);
  passed += Number(native[3]) - Number(native[2]);
}
for (const log of ['pages.log', 'browser.log']) {
  const vitest = read(log).match(/Tests\s+(?:(\d+) failed \| )?(\d+) passed/);
  if (vitest) {
    failed += Number(vitest[1] ?? 0);
    passed += Number(vitest[2]);
  }
}
const e2e = read('e2e.log');
passed += Number(e2e.match(/^# pass (\d+)/m)?.[1] ?? 0);
failed += Number(e2e.match(/^# fail (\d+)/m)?.[1] ?? 0);
// A test cancelled because its suite's set-up failed did not pass either.
failed += Number(e2e.match(/^# cancelled (\d+)/m)?.[1] ?? 0);

console.log(`${passed} passed, ${failed} failed`);
