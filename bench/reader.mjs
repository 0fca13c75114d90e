// Times the reader in Chromium on a sarv of 250,000 characters (about 560 sections from the real
// planner): showing it (`set`: laying out the text and timing the sections) and following its
// audio (one `highlightCurrent`, run on every animation frame while playing).
// Run with `node bench/reader.mjs`.
import { availableParallelism, loadavg } from 'node:os';
import { join } from 'node:path';
import { launchChromium } from '../tests/support/chromium.mjs';
import { autoplayArg } from '../tests/support/pipeline-page.mjs';
import { isolationHeaders, startStaticServer } from '../tests/support/static-server.mjs';

const targets = { set: 250, highlightP95: 0.5 };
const sarv = { characters: 250_000, sectionSeconds: 0.5 };

const ms = (value) => `${value.toFixed(3)} ms`;
const verdict = (value, target) => (value <= target ? 'ok' : 'OVER TARGET');
const figures = ({ count, median, p95, slowest }) => `${count} samples: median ${ms(median)}, p95 ${ms(p95)}, slowest ${ms(slowest)}`;

// Cross-origin isolation gives performance.now() its fine resolution, needed for sub-millisecond figures.
const server = await startStaticServer({ root: join(import.meta.dirname, '..'), headers: isolationHeaders });
const browser = await launchChromium({ args: [autoplayArg] });
try {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 900, height: 700 });
  console.log(`load average while measuring: ${loadavg().map((load) => load.toFixed(1)).join(', ')} on ${availableParallelism()} cores`);
  await page.goto(`${server.url}/tests/browser/pages/reader.html`);
  await page.waitForFunction(() => window.fixture);
  await page.evaluate(async () => {
    await window.fixture.mount();
    window.bench = await import('/bench/pages/reader-bench.js');
  });

  for (const withWords of [false, true]) {
    const label = withWords ? 'with word timings for every section' : 'sections only';
    const set = await page.evaluate((options) => window.bench.benchSet(options), { ...sarv, withWords, runs: 15 });
    console.log(
      `set of a sarv of ${set.characters.toLocaleString('en-US')} characters in ${set.sections} sections ` +
        `(${set.located} located), ${label}`,
    );
    const judged = `   target ≤ ${targets.set} ms (median): ${verdict(set.set.median, targets.set)}`;
    console.log(`  set (layout and timing)`.padEnd(34) + figures(set.set) + (withWords ? '' : judged));
    console.log(`  then the browser's first layout`.padEnd(34) + figures(set.firstLayout));

    const follow = await page.evaluate((options) => window.bench.benchFollow(options), {
      ...sarv,
      withWords,
      playSeconds: 6,
      startAt: 120,
    });
    const verdictText = `   target p95 ≤ ${targets.highlightP95} ms: ${verdict(follow.all.p95, targets.highlightP95)}`;
    console.log(`  highlightCurrent while playing`.padEnd(34) + figures(follow.all) + (withWords ? '' : verdictText));
    console.log(`    of which the mark moved`.padEnd(34) + figures(follow.moved));
  }
} finally {
  await browser.close();
  await server.close();
}
