/**
 * The first sound of a reading in the built pill page: the sections sound through the page's audio
 * context back to back, the same samples as the stored section WAVs, while the element plays
 * muted; the first control the user touches hands the sound to the element at the place heard.
 */
import { describe, expect, it } from 'vitest';
import { fireHostEvent } from '../support/fake-host.mjs';
import { usePillBrowser, pillShows, storedSarvs, voiceWarmed } from './pill-setup.mjs';

const sentences = (count) =>
  Array.from({ length: count }, (_, i) => `Bridge sentence number ${i + 1} goes on for a little while here.`).join(' ');

/** Records every buffer source the page starts longer than a render quantum: samples and start. */
function recordBufferSources() {
  window.bufferSources = [];
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (when = 0, ...rest) {
    if (this.buffer.length > 128) {
      const entry = { node: this, when, samples: Array.from(this.buffer.getChannelData(0)), rate: this.buffer.sampleRate, ended: false };
      this.addEventListener('ended', () => (entry.ended = true));
      window.bufferSources.push(entry);
      window.pageContext = this.context;
    }
    return start.call(this, when, ...rest);
  };
}

/** The stored section WAVs of the sarv, as 16-bit samples. */
const storedSectionSamples = (page, id) =>
  page.evaluate(
    (id) =>
      new Promise((resolve, reject) => {
        const opening = indexedDB.open('lumaro-reader');
        opening.onerror = () => reject(opening.error);
        opening.onsuccess = () => {
          const chunks = opening.result.transaction('chunks').objectStore('chunks').getAll(IDBKeyRange.bound([id, 0], [id, Infinity]));
          chunks.onsuccess = async () => {
            opening.result.close();
            const wavs = chunks.result.sort((a, b) => a.index - b.index).map((chunk) => chunk.blob);
            resolve(await Promise.all(wavs.map(async (wav) => Array.from(new Int16Array((await wav.arrayBuffer()).slice(44))))));
          };
        };
      }),
    id,
  );

const pills = usePillBrowser();

describe('the pill sounds through its audio context first', () => {
  it('sounds the stored sections back to back while the element plays muted; pause hands over at the place heard', async () => {
    const page = await pills.openPill({ beforeLoad: recordBufferSources });
    await voiceWarmed(page);
    await pillShows(page, 'idle');
    await fireHostEvent(page, 'speak', { text: sentences(4), title: 'Bridge', source: null });
    await pillShows(page, 'player', '', 20_000);
    await expect.poll(async () => (await storedSarvs(page)).find((sarv) => sarv.title === 'Bridge')?.status, { timeout: 30_000 }).toBe('ready');
    await page.waitForFunction(() => window.bufferSources.length >= 2 && !document.getElementById('audio').paused);

    const sources = await page.evaluate(() => window.bufferSources.map(({ when, samples, rate }) => ({ when, samples, rate })));
    const { id } = (await storedSarvs(page)).find((sarv) => sarv.title === 'Bridge');
    const stored = await storedSectionSamples(page, id);
    expect(sources.length).toBe(stored.length);
    sources.forEach((source, index) => {
      expect(source.rate).toBe(24000);
      // The right audio: each source holds its section's samples (the stored WAV is their 16 bits).
      expect(source.samples.length).toBe(stored[index].length);
      const largestError = source.samples.reduce((largest, sample, at) => Math.max(largest, Math.abs(sample - stored[index][at] / 32767)), 0);
      expect(largestError).toBeLessThan(2 / 32767);
      // No gap and no overlap: each starts where the one before ends.
      if (index > 0) expect(source.when).toBeCloseTo(sources[index - 1].when + sources[index - 1].samples.length / 24000, 6);
    });
    expect(await page.evaluate(() => document.getElementById('audio').muted)).toBe(true);

    // A second into the sound the track shows the place heard, not the muted element's, which
    // started after the bridge.
    await page.waitForFunction(() => window.pageContext.currentTime > window.bufferSources[0].when + 1);
    const shown = await page.evaluate(() => {
      const audio = document.getElementById('audio');
      audio.dispatchEvent(new Event('timeupdate'));
      const heard = window.pageContext.getOutputTimestamp().contextTime - window.bufferSources[0].when;
      const recorded = window.bufferSources.reduce((seconds, { samples, rate }) => seconds + samples.length / rate, 0);
      const share = (id) => parseFloat(document.getElementById(id).style.width) / 100;
      return { heard, track: (share('progress') / share('buffered')) * recorded };
    });
    expect(Math.abs(shown.track - shown.heard)).toBeLessThan(0.005);

    // Paused there: the element stands where the context's output stood, unmuted, and the bridge's
    // sources have stopped.
    const handOver = await page.evaluate(() => {
      const heard = window.pageContext.getOutputTimestamp().contextTime - window.bufferSources[0].when;
      document.getElementById('play').click();
      const audio = document.getElementById('audio');
      return { heard, time: audio.currentTime, paused: audio.paused, muted: audio.muted };
    });
    expect(handOver.paused).toBe(true);
    expect(handOver.muted).toBe(false);
    expect(Math.abs(handOver.time - handOver.heard)).toBeLessThan(0.02);
    await page.waitForFunction(() => window.bufferSources.every(({ ended }) => ended));
    expect(await page.evaluate(() => document.getElementById('play').getAttribute('aria-label'))).toBe('Play');

    // Played again, the element sounds from there.
    await page.click('#play');
    await page.waitForFunction((from) => document.getElementById('audio').currentTime > from + 0.1, handOver.time);
    expect(await page.evaluate(() => document.getElementById('audio').muted)).toBe(false);
  });

  it('at a stored 1.5 the element sounds from the first section: the context would change the pitch', async () => {
    const page = await pills.openPill({ speed: '1.5', beforeLoad: recordBufferSources });
    await voiceWarmed(page);
    await pillShows(page, 'idle');
    await fireHostEvent(page, 'speak', { text: 'Hello there.', title: 'Fast', source: null });
    await page.waitForFunction(() => !document.getElementById('audio').paused, null, { timeout: 20_000 });
    expect(await page.evaluate(() => ({ sources: window.bufferSources.length, muted: document.getElementById('audio').muted }))).toEqual({
      sources: 0,
      muted: false,
    });
  });
});
