// Times section planning and WAV joining at the sizes a sarv can reach.
// Run with `node bench/pipeline.mjs` (add --expose-gc for steadier memory figures).
import { planSections } from '../web/pipeline/sections/section-planning.js';
import { encodeWav, joinWavs } from '../web/pipeline/sections/section-audio.js';
import { maxTextLength } from '../web/pipeline/sections/text-limits.js';
import { seededRandom } from '../web/test-support/seeded-random.js';

const warmRuns = 3;
const timedRuns = 25;

/** Median and slowest of the timed runs, after warm-up runs, in milliseconds. */
async function measure(action) {
  for (let i = 0; i < warmRuns; i++) await action();
  const times = [];
  for (let i = 0; i < timedRuns; i++) {
    const start = performance.now();
    await action();
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  return { median: times[Math.floor(times.length / 2)], slowest: times.at(-1) };
}

/** Prints the figures; the verdict is on the median, as single runs catch garbage-collection pauses. */
function report(label, { median, slowest }, target) {
  const verdict = median <= target ? 'ok' : 'OVER TARGET';
  const figures = `median ${median.toFixed(2)} ms, slowest ${slowest.toFixed(2)} ms`;
  console.log(`${label.padEnd(40)} ${figures.padEnd(40)} target median ≤ ${target} ms: ${verdict}`);
}

function prose(length) {
  const random = seededRandom(7);
  const vocabulary = (
    'the a of and to in is was that it for on with as his they at be this from I have or by one had not but ' +
    'what all were when we there can an your which their said if do will each about how up out them then she ' +
    'many some so these would other into has more her two like him see time could no make than first been its ' +
    'who now people my made over did down only way find use may water long little very after words called just ' +
    'Dr. Mrs. St. etc. e.g. 3.5 1999 U.S. "quoted" (aside), well-known'
  ).split(' ');
  const parts = [];
  let size = 0;
  while (size < length) {
    const words = Array.from({ length: random.int(4, 28) }, () => random.pick(vocabulary));
    const sentence = words.join(' ').replace(/^./, (first) => first.toUpperCase()) + random.pick(['.', '.', '.', '?', '!']);
    const gap = random.next() < 0.12 ? '\n\n' : ' ';
    parts.push(sentence, gap);
    size += sentence.length + gap.length;
  }
  return parts.join('').slice(0, length);
}

const fill = (pattern, length) => pattern.repeat(Math.ceil(length / pattern.length)).slice(0, length);

const texts = [
  ['prose', prose(maxTextLength), 25],
  ['one word', fill('abcdefghij', maxTextLength), 100],
  ['short sentences', fill('Hi. Go on! Why? ', maxTextLength), 100],
  ['abbreviations, no sentence end', fill('Dr. e.g. J. etc. ', maxTextLength), 100],
  ['line feeds between short lines', fill('a line\n', maxTextLength), 100],
];

console.log(`planSections on ${maxTextLength.toLocaleString('en-US')} characters`);
for (const [label, text, target] of texts) {
  const timing = await measure(() => planSections(text));
  report(`  ${label}`, timing, target);
  // Doubling the text should roughly double the time if planning is linear.
  const half = await measure(() => planSections(text.slice(0, text.length / 2)));
  console.log(`${''.padEnd(42)}half the text: median ${half.median.toFixed(2)} ms (ratio ${(timing.median / half.median).toFixed(2)})`);
}

const sectionCount = 500;
const sectionSamples = 24000 * 10;
const samples = Float32Array.from({ length: sectionSamples }, (_, i) => Math.sin(i / 9) * 0.4);
const sections = Array.from({ length: sectionCount }, () => encodeWav(samples));
const sectionBytes = sections.reduce((sum, wav) => sum + wav.size, 0);

console.log(`joinWavs of ${sectionCount} sections of 10 s (${(sectionBytes / 1e6).toFixed(0)} MB in all)`);
report('  join', await measure(() => joinWavs(sections)), 5);

// Memory held by one joined file beyond the sections themselves: were the
// samples copied, it would grow by the size of all sections.
globalThis.gc?.();
const before = process.memoryUsage().rss;
const joined = await joinWavs(sections);
globalThis.gc?.();
const grown = process.memoryUsage().rss - before;
const expectedSize = sectionBytes - 44 * (sectionCount - 1);
console.log(
  `  joined size ${joined.size.toLocaleString('en-US')} bytes (${joined.size === expectedSize ? 'as expected' : 'WRONG'}); ` +
    `resident memory grew by ${(grown / 1e6).toFixed(1)} MB, a copy would add ${(sectionBytes / 1e6).toFixed(0)} MB`,
);
