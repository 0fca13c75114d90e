// Reads back what the X display shows, through the test helper tests/helpers/screen_grab.cpp.
import { execFile } from 'node:child_process';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';

const root = resolve(import.meta.dirname, '../..');
const run = promisify(execFile);

/** The helper executable of the test build. */
export const grabber = process.env.QUILLO_SCREEN_GRAB ?? join(root, 'build/test/tests/helpers/quillo_test_screen_grab');

/**
 * The screen's pixels in a rectangle of the display in DISPLAY.
 * @param {{x: number, y: number, width: number, height: number}} area
 * @returns {Promise<{width: number, height: number, at: (x: number, y: number) => number[]}>}
 *   `at` takes coordinates relative to the rectangle and gives [red, green, blue].
 */
export async function grabScreen({ x, y, width, height }) {
  const { stdout } = await run(grabber, [x, y, width, height].map(String), { encoding: 'buffer' });
  const header = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(stdout.subarray(0, 32).toString('latin1'));
  if (!header) throw new Error('the screen grab gave no PPM image');
  const [text, w, h] = [header[0], Number(header[1]), Number(header[2])];
  const pixels = stdout.subarray(text.length);
  return {
    width: w,
    height: h,
    at: (px, py) => [...pixels.subarray((py * w + px) * 3, (py * w + px) * 3 + 3)],
  };
}
