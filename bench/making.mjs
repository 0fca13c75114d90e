// Times Make in the built library page in Chromium with the tiny on-device voice: from the Make
// form's submit to the first section's store committing, less the model's own synthesis of that
// section (as the speech worker reports it). The voice is loaded by a first, unmeasured Make, as
// the composer's pre-load would have loaded it while the user typed.
// Run with `node bench/making.mjs` (builds the pages; uses the model hub's port 47811).
import { buildAppPages, startAppPagesSite } from '../tests/support/app-pages.mjs';
import { launchChromium } from '../tests/support/chromium.mjs';
import { installFakeHost } from '../tests/support/fake-host.mjs';
import { prepareMakingPage } from '../tests/support/making-page.mjs';

const targetMs = 150;
const runs = 7;
// The first Make loads the voice; each later one records a single short section.
const makeBoundMs = 90_000;
// One section: each Make records the whole text, and only its first section is timed.
const text = 'The first section of this sarv is short, so that it can start to play early.';

/** Marks, in the page: each section store's commit, and the speech worker's audio replies. */
function watchRun() {
  window.benchMarks = { stored: [], audio: [], sent: [], replied: [] };
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (...args) {
    if (this.name === 'chunks') this.transaction.addEventListener('complete', () => window.benchMarks.stored.push(performance.now()));
    return put.apply(this, args);
  };
  const NativeWorker = window.Worker;
  window.Worker = class extends NativeWorker {
    constructor(...args) {
      super(...args);
      this.addEventListener('message', ({ data }) => {
        if (data?.type !== 'audio') return;
        window.benchMarks.replied.push(performance.now());
        window.benchMarks.audio.push({ generationMs: data.generationMs ?? 0, setupMs: data.setupMs ?? 0 });
      });
    }
    postMessage(message, ...rest) {
      if (message?.type === 'generate') window.benchMarks.sent.push(performance.now());
      return super.postMessage(message, ...rest);
    }
  };
}

/**
 * One Make of `text`; gives the submit-to-store time and the worker's synthesis time. A Make that
 * has not ended within `boundMs` fails with what the page shows.
 */
const timeMake = (page) =>
  page.evaluate(async ({ text, boundMs }) => {
    const marks = window.benchMarks;
    for (const list of Object.values(marks)) list.length = 0;
    document.getElementById('text').value = text;
    const start = performance.now();
    document.getElementById('generate-form').requestSubmit();
    await new Promise((resolve, reject) => {
      const check = () => {
        if (!document.getElementById('generate').disabled && marks.stored.length > 0) return resolve();
        if (performance.now() - start < boundMs) return setTimeout(check, 5);
        const shown = (id) => document.getElementById(id)?.textContent.trim();
        reject(new Error(`no stored section after ${boundMs} ms: card "${shown('generation-stage')}", status "${shown('message')}", ${marks.sent.length} speech requests`));
      };
      check();
    });
    return {
      toStored: marks.stored[0] - start,
      synthesis: marks.audio[0].generationMs + marks.audio[0].setupMs,
      beforeRequest: marks.sent[0] - start,
      workerRoundTrip: marks.replied[0] - marks.sent[0],
      afterReply: marks.stored[0] - marks.replied[0],
    };
  }, { text, boundMs: makeBoundMs });

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => `${value.toFixed(1)} ms`;

buildAppPages();
// Should the page itself stop answering, the benchmark still ends, with an error.
const watchdog = setTimeout(() => {
  console.error(`making benchmark: no result after ${(runs + 1) * makeBoundMs} ms`);
  process.exit(1);
}, (runs + 1) * makeBoundMs + 30_000);
watchdog.unref();
const site = await startAppPagesSite({ withModelHub: true });
const browser = await launchChromium({ args: ['--lang=en-US'], locale: 'en-US' });
try {
  const page = await browser.context.newPage();
  await installFakeHost(page, { answers: { ask: true } });
  await page.addInitScript(watchRun);
  await page.goto(`${site.url}/app.html`);
  await page.waitForFunction(() => document.activeElement?.matches('h1, h2'));
  await page.evaluate(prepareMakingPage);
  await timeMake(page);
  const rounds = [];
  try {
    for (let run = 0; run < runs; run++) rounds.push(await timeMake(page));
  } finally {
    if (rounds.length < runs) console.log(`Make to the first section stored: only ${rounds.length} of ${runs} runs ended: ${JSON.stringify(rounds)}`);
  }
  const own = rounds.map((round) => round.toStored - round.synthesis);
  console.log(`Make to the first section stored, tiny on-device voice loaded (${runs} runs, medians)`);
  console.log(`  submit to store ${ms(median(rounds.map((r) => r.toStored)))}, the model's synthesis ${ms(median(rounds.map((r) => r.synthesis)))}`);
  const part = (name) => ms(median(rounds.map((r) => r[name])));
  console.log(`  submit to the speech request ${part('beforeRequest')}, the worker's round trip ${part('workerRoundTrip')}, reply to store ${part('afterReply')}`);
  console.log(`  the page's own part ${ms(median(own))}, slowest ${ms(Math.max(...own))}   target ≤ ${targetMs} ms: ${median(own) <= targetMs ? 'ok' : 'OVER TARGET'}`);
} finally {
  await browser.close();
  await site.close();
}
