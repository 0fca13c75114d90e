// Times the remote voices in Chromium against the loopback fakes of both services:
//   - fetchProviderSection's own cost beyond the service's answer for a 450-character section
//     (decoding the answer into 24,000 Hz samples and copying them);
//   - a run of 40 sections through the scheduler, every section stored, when the service takes
//     50 ms per answer: two sections at once against one at a time.
// Run with `node bench/remote-voices.mjs` (it uses the fakes' ports 47814 and 47815).
import { planSections } from '../web/pipeline/sections/section-planning.js';
import { startPipelineBrowser } from '../tests/support/pipeline-page.mjs';
import { startSpeechServiceFakes } from '../tests/fixtures/speech-services.mjs';
import { readFileSync } from 'node:fs';
import { loopbackDeployment } from '../tests/support/build-pages.mjs';

// ElevenLabs' MP3 is decoded by the engine, so its own cost is held against the engine's decoding
// and copying alone in the same run: at most half as much again. (The decoder of our own that the
// engine's replaced cost 69-72 ms here, against 40-48 ms for the engine's decoding alone.)
const targets = { deepinfraOwnMs: 15, elevenLabsOwnOverDecode: 1.5, twoAtOnceRatio: 0.6 };
const answerDelayMs = 50;
const sectionRuns = 20;
const runSections = 40;

const verdict = (ok) => (ok ? 'ok' : 'OVER TARGET');
const ms = (value) => `${value.toFixed(1)} ms`;

const sentence = 'A voice, an idea, and enough space to follow it through to the end. ';
/** A text of exactly `length` characters. */
const textOf = (length) => sentence.repeat(Math.ceil(length / sentence.length)).slice(0, length);
/** The shortest text of whole sentences that plans into `count` sections. */
function textOfSections(count) {
  let sentences = 1;
  while (planSections(sentence.repeat(sentences)).length < count) sentences++;
  return sentence.repeat(sentences).trim();
}

const configs = {
  deepinfra: { provider: 'deepinfra', key: 'bench-key', voice: 'af_heart', model: 'hexgrad/Kokoro-82M' },
  elevenlabs: { provider: 'elevenlabs', key: 'bench-key', voice: 'benchVoice', model: 'eleven_flash_v2_5' },
};

const fakes = await startSpeechServiceFakes();
const browser = await startPipelineBrowser();
try {
  const page = await browser.openPage();
  const { deepinfraApi, elevenlabsApi } = JSON.parse(readFileSync(loopbackDeployment, 'utf8'));
  await page.evaluate(
    async ([deepinfra, elevenlabs]) => {
      Object.assign(window, { __QUILLO_DEEPINFRA_API__: deepinfra, __QUILLO_ELEVENLABS_API__: elevenlabs });
      window.bench = await import('/bench/pages/remote-bench.js');
    },
    [deepinfraApi, elevenlabsApi],
  );

  const text = textOf(450);
  console.log(`fetchProviderSection, a section of ${text.length} characters (${sectionRuns} runs, medians)`);
  for (const [name, config] of Object.entries(configs)) {
    const r = await page.evaluate((options) => window.bench.benchSection(options), { config, text, runs: sectionRuns });
    const own = r.whole - r.answer;
    const limit = name === 'elevenlabs' ? targets.elevenLabsOwnOverDecode * r.decode : targets.deepinfraOwnMs;
    const target = name === 'elevenlabs' ? `${targets.elevenLabsOwnOverDecode} × decode and copy alone, ${ms(limit)}` : ms(limit);
    console.log(
      `  ${name.padEnd(11)} answer alone ${ms(r.answer)}, whole call ${ms(r.whole)}: own cost ${ms(own)}` +
        ` (decode and copy alone ${ms(r.decode)}; ${(r.samples / 24000).toFixed(1)} s of audio)` +
        `   target ≤ ${target}: ${verdict(own <= limit)}`,
    );
  }

  const runText = textOfSections(runSections);
  fakes.deepinfra.delayMs = answerDelayMs;
  const times = {};
  for (const concurrency of [1, 2]) {
    const r = await page.evaluate((options) => window.bench.benchRun(options), { config: configs.deepinfra, text: runText, concurrency });
    if (r.savedCount !== runSections) throw new Error(`stored ${r.savedCount} of ${runSections} sections`);
    times[concurrency] = r.ms;
  }
  const ratio = times[2] / times[1];
  console.log(`a run of ${runSections} sections through the DeepInfra fake at ${answerDelayMs} ms per answer, every section stored`);
  console.log(`  one at a time ${ms(times[1])}, two at once ${ms(times[2])}: ratio ${ratio.toFixed(2)}   target ≤ ${targets.twoAtOnceRatio}: ${verdict(ratio <= targets.twoAtOnceRatio)}`);
  console.log(`load average: ${readFileSync('/proc/loadavg', 'utf8').trim()}`);
} finally {
  await browser.close();
  await fakes.close();
}
