// Drives the key presser helper (tests/helpers/key_presser.cpp): one X connection, opened before
// the first key, so each press costs only its trip to the server.
import { spawn } from 'node:child_process';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';

const root = resolve(import.meta.dirname, '../..');

/** The helper executable of the test build. */
export const keyPresserHelper =
  process.env.QUILLO_KEY_PRESSER ?? join(root, 'build/test/tests/helpers/quillo_test_key_presser');

/**
 * Starts the key presser on the X display `display` (e.g. ":5").
 * @param {string} display
 * @returns {Promise<{down(keys: string): Promise<{sent: number, synced: number}>,
 *   up(keys: string): Promise<{sent: number, synced: number}>, stop(): Promise<void>}>}
 *   sent and synced: ms since the epoch before the keys went to the server and once it had them
 */
export async function startKeyPresser(display) {
  const child = spawn(keyPresserHelper, [], { env: { ...process.env, DISPLAY: display }, stdio: ['pipe', 'pipe', 'inherit'] });
  const exited = new Promise((resolveExit) => child.on('exit', resolveExit));
  const lines = createInterface({ input: child.stdout })[Symbol.asyncIterator]();
  const nextLine = async () => {
    const { value, done } = await lines.next();
    if (done) throw new Error('the key presser ended');
    return value;
  };
  const first = await Promise.race([nextLine(), exited.then(() => 'ended')]);
  if (first !== 'ready') throw new Error(`the key presser did not start: ${first}`);

  const send = async (action, keys) => {
    child.stdin.write(`${action} ${keys}\n`);
    const answer = await nextLine();
    const match = /^sent ([\d.]+) synced ([\d.]+)$/.exec(answer);
    if (!match) throw new Error(`the key presser refused "${action} ${keys}": ${answer}`);
    return { sent: Number(match[1]), synced: Number(match[2]) };
  };
  return {
    down: (keys) => send('down', keys),
    up: (keys) => send('up', keys),
    async stop() {
      child.stdin.end();
      await exited;
    },
  };
}
