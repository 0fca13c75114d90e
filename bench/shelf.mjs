// Times the library page's shelf and player in Chromium: rebuilding the shelf of 1,000 sarvs,
// one update of the playing marks over 1,000 cards, and opening a ready sarv of 500 sections to
// its first audible frame. Run with `node bench/shelf.mjs`.
import { loadavg } from 'node:os';
import { startPipelineBrowser } from '../tests/support/pipeline-page.mjs';

const targets = { renderLibrary: 100, syncPlayingState: 1, openToPlaying: 150 };

const verdict = (median, target) => (median <= target ? 'ok' : 'OVER TARGET');
const ms = (value) => `${value.toFixed(2)} ms`;
const line = (label, result, target) =>
  console.log(
    `  ${label}`.padEnd(58) +
      `median ${ms(result.median)}, fastest ${ms(result.fastest)}, slowest ${ms(result.slowest)} (${result.runs} runs)` +
      `   target median ≤ ${target} ms: ${verdict(result.median, target)}`,
  );

// Other work on the machine shows in the median; the fastest run is the page's own cost.
console.log(`load average ${loadavg().map((load) => load.toFixed(1)).join(' ')}`);

const browser = await startPipelineBrowser();
try {
  const page = await browser.openPage();
  await page.evaluate(async () => {
    window.bench = await import('/bench/pages/shelf-bench.js');
    await window.bench.setUpShelfPage();
  });

  const render = await page.evaluate(() => window.bench.benchRenderLibrary({ count: 1000, runs: 25 }));
  console.log(`shelf of ${render.cards.toLocaleString('en-US')} sarvs (ready, paused and being made in turn)`);
  line('renderLibrary', render, targets.renderLibrary);
  line('syncPlayingState, one audio event', await page.evaluate(() => window.bench.benchSyncPlayingState({ runs: 200 })), targets.syncPlayingState);

  const open = await page.evaluate(() => window.bench.benchOpenToPlaying({ sections: 500, sectionSeconds: 2, runs: 10 }));
  console.log(`a ready sarv of ${open.completed} sections (${(open.duration / 60).toFixed(1)} min), opened from its card`);
  line('playSarv to the audio element playing', open, targets.openToPlaying);
} finally {
  await browser.close();
}
