// The remote voices in Chromium against the loopback fakes of both services: the requests as the
// services see them, the decoding into 24,000 Hz samples with word times, and every failure.
import assert from 'node:assert/strict';
import { after, afterEach, before, describe, it } from 'node:test';
import { readFileSync } from 'node:fs';
import { loopbackDeployment } from '../support/build-pages.mjs';
import { startPipelineBrowser } from '../support/pipeline-page.mjs';
import { mp3Copies, secondsPerCharacter, sectionMp3, startSpeechServiceFakes } from '../fixtures/speech-services.mjs';
import { pauseClockAhead } from '../support/page-clock.mjs';
import { incompleteMessage, sectionCallLimitMs, tooLargeMessage, tooSlowMessage } from '../../web/pipeline/provider-answer.js';

const deployment = JSON.parse(readFileSync(loopbackDeployment, 'utf8'));
const sectionText = 'The first section is short. It still has a few words in it.';
const deepinfra = { provider: 'deepinfra', key: '  sk-deep  ', voice: 'bf_emma', model: 'hexgrad/Kokoro-82M' };
const elevenlabs = { provider: 'elevenlabs', key: ' xi-eleven ', voice: 'Voice_01', model: 'eleven_flash_v2_5' };

let browser;
let fakes;
let page;

/** Gives a page `window.section`: one section through a fresh context of `rate`, its outcome as plain data. */
const prepareSectionPage = (target) =>
  target.evaluate(async ({ deepinfraApi, elevenlabsApi }) => {
    // The page build puts the deployment's hosts in; the raw module reads them as globals here.
    Object.assign(window, { __QUILLO_DEEPINFRA_API__: deepinfraApi, __QUILLO_ELEVENLABS_API__: elevenlabsApi });
    const { fetchProviderSection } = await import('/web/pipeline/remote-voices.js');
    document.cookie = 'session=page-cookie; path=/';
    window.controllers = [];
    window.section = async (config, text, rate = 24000) => {
      const context = new AudioContext({ sampleRate: rate });
      const controller = new AbortController();
      window.controllers.push(controller);
      try {
        const result = await fetchProviderSection(config, text, controller.signal, context);
        const samples = result instanceof Float32Array ? result : result.samples;
        let peak = 0;
        for (const sample of samples) peak = Math.max(peak, Math.abs(sample));
        return { isArray: samples instanceof Float32Array, bare: result === samples, length: samples.length, peak, words: result.words };
      } catch (error) {
        return { error: { name: error.name, message: error.message } };
      } finally {
        await context.close();
      }
    };
  }, deployment);

before(async () => {
  fakes = await startSpeechServiceFakes();
  browser = await startPipelineBrowser();
  page = await browser.openPage();
  await prepareSectionPage(page);
});
afterEach(() => fakes.reset());
after(async () => {
  assert.deepEqual(page.pageErrors, []);
  await browser?.close();
  await fakes?.close();
});

const section = (config, text = sectionText, rate, target = page) => target.evaluate(([c, t, r]) => window.section(c, t, r), [config, text, rate]);

describe('fetchProviderSection, DeepInfra', () => {
  it('posts the Kokoro request with the trimmed key, no cookies, and gives the WAV as 24,000 Hz samples', async () => {
    const result = await section(deepinfra);
    assert.equal(result.error, undefined);
    assert.equal(result.isArray, true);
    assert.equal(result.bare, true);
    assert.equal(result.length, Math.round(sectionText.length * secondsPerCharacter * 24000));
    assert.ok(result.peak > 0.2 && result.peak <= 0.26, `peak ${result.peak}`);

    const [request] = fakes.deepinfra.requests;
    assert.equal(request.method, 'POST');
    assert.equal(request.path, '/v1/openai/audio/speech');
    assert.equal(request.headers.authorization, 'Bearer sk-deep');
    assert.equal(request.headers['content-type'], 'application/json');
    assert.equal(request.headers.cookie, undefined);
    assert.deepEqual(request.body, { model: 'hexgrad/Kokoro-82M', input: sectionText, voice: 'bf_emma', response_format: 'wav' });
    assert.equal(fakes.elevenlabs.requests.length, 0);
  });
});

describe('fetchProviderSection, ElevenLabs', () => {
  it('posts to the voice path with the key header, decodes the Base64 MP3 and gives word times', async () => {
    const result = await section(elevenlabs);
    assert.equal(result.error, undefined);
    assert.equal(result.isArray, true);
    assert.equal(result.bare, false);
    // Seconds of 44.1 kHz MP3 at 24,000 Hz, with the encoder's padding frames on either side.
    const seconds = mp3Copies(sectionText);
    assert.ok(result.length >= seconds * 24000 && result.length < seconds * 26500, `length ${result.length}`);
    assert.ok(result.peak > 0.3, `peak ${result.peak}`);
    assert.equal(result.words.length, sectionText.split(' ').length);
    assert.deepEqual(result.words[0], [0, Number((3 * (seconds / sectionText.length)).toFixed(3))]);
    assert.ok(result.words.every(([start, end], i) => end >= start && (i === 0 || start > result.words[i - 1][1])));

    const [request] = fakes.elevenlabs.requests;
    assert.equal(request.method, 'POST');
    assert.equal(request.path, '/v1/text-to-speech/Voice_01/with-timestamps');
    assert.deepEqual(request.query, { output_format: 'mp3_44100_128' });
    assert.equal(request.headers['xi-api-key'], 'xi-eleven');
    assert.equal(request.headers.authorization, undefined);
    assert.equal(request.headers.cookie, undefined);
    assert.deepEqual(request.body, { text: sectionText, model_id: 'eleven_flash_v2_5' });
    assert.equal(fakes.deepinfra.requests.length, 0);
  });

  it("gives the same sound as the browser's own decoder, without asking it", async () => {
    const compared = await page.evaluate(async ([config, text]) => {
      const { fetchProviderSection } = await import('/web/pipeline/remote-voices.js');
      const context = new AudioContext({ sampleRate: 24000 });
      let pageDecodes = 0;
      const decode = context.decodeAudioData.bind(context);
      context.decodeAudioData = (...args) => (pageDecodes++, decode(...args));
      const { samples } = await fetchProviderSection(config, text, new AbortController().signal, context);
      const answer = await (await fetch(window.__QUILLO_ELEVENLABS_API__ + '/v1/text-to-speech/Voice_01/with-timestamps?output_format=mp3_44100_128', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'xi-api-key': 'k' },
        body: JSON.stringify({ text, model_id: 'eleven_flash_v2_5' }),
      })).json();
      const bytes = Uint8Array.from(atob(answer.audio_base64), (c) => c.charCodeAt(0));
      const reference = (await decode(bytes.buffer)).getChannelData(0);
      await context.close();
      let product = 0;
      let own = 0;
      let theirs = 0;
      for (let i = 0; i < Math.min(samples.length, reference.length); i++) {
        product += samples[i] * reference[i];
        own += samples[i] ** 2;
        theirs += reference[i] ** 2;
      }
      return { pageDecodes, lengths: [samples.length, reference.length], correlation: product / Math.sqrt(own * theirs), levels: [own, theirs] };
    }, [elevenlabs, sectionText]);
    assert.equal(compared.pageDecodes, 0);
    assert.ok(Math.abs(compared.lengths[0] - compared.lengths[1]) <= 24, `lengths ${compared.lengths}`);
    assert.ok(compared.correlation > 0.99, `correlation ${compared.correlation}`);
    assert.ok(Math.abs(compared.levels[0] / compared.levels[1] - 1) < 0.02, `levels ${compared.levels}`);
  });

  it('decodes a long answer in slices side by side into the samples that one decoder gives', async () => {
    const longAnswer = Buffer.concat(Array.from({ length: 28 }, () => sectionMp3)).toString('base64');
    const compared = await page.evaluate(async (text) => {
      const { decodeMp3InSlices } = await import('/web/pipeline/mp3-decoding.js');
      const { sliceAt24k } = await import('/web/pipeline/mp3-slice.js');
      const { mp3Frames } = await import('/web/pipeline/mp3-frames.js');
      const bytes = Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
      const { frames, rate, channels, samplesPerFrame } = mp3Frames(bytes);
      const framesEnd = frames.at(-1).offset + frames.at(-1).length;
      const lengths = frames.map((frame) => frame.length);
      const oneDecoder = await sliceAt24k({ bytes: bytes.slice(frames[0].offset, framesEnd), lengths, first: 0, rate, channels, samplesPerFrame });
      const outcomes = [];
      for (const count of [2, 3, 4]) {
        const sliced = await decodeMp3InSlices(bytes, count);
        let largest = 0;
        for (let i = 0; sliced && i < sliced.length; i++) largest = Math.max(largest, Math.abs(sliced[i] - oneDecoder[i]));
        outcomes.push({ count, length: sliced?.length, largest });
      }
      return { length: oneDecoder.length, outcomes };
    }, longAnswer);
    assert.ok(compared.length > 28 * 24000, `length ${compared.length}`);
    for (const { count, length, largest } of compared.outcomes) {
      assert.equal(length, compared.length, `${count} slices`);
      assert.ok(largest < 1e-4, `${count} slices: a sample differs by ${largest}`);
    }
  });

  it('keeps the samples but gives no word times when the alignment is of another text', async () => {
    fakes.elevenlabs.queue('misaligned');
    const result = await section(elevenlabs);
    assert.ok(result.length >= 24000);
    assert.equal(result.words, undefined);
  });
});

describe('fetchProviderSection failures', () => {
  const rejected = 'Provider rejected the key or voice. ';
  const quota = 'Provider quota or rate limit reached. Check your account, then resume.';
  it('maps each failed status to its message, for each service', async () => {
    const cases = [
      [deepinfra, 401, `${rejected}Check your key permissions and voice access.`],
      [deepinfra, 403, `${rejected}Check your key permissions and voice access.`],
      [elevenlabs, 401, `${rejected}A restricted ElevenLabs key needs Text to Speech set to Access, and the voice must be in your library.`],
      [elevenlabs, 403, `${rejected}A restricted ElevenLabs key needs Text to Speech set to Access, and the voice must be in your library.`],
      [deepinfra, 402, quota],
      [elevenlabs, 429, quota],
      [deepinfra, 500, 'Provider could not generate this section (500). Completed sections are saved.'],
      [elevenlabs, 503, 'Provider could not generate this section (503). Completed sections are saved.'],
    ];
    for (const [config, status, message] of cases) {
      fakes[config.provider].queue(status);
      assert.deepEqual(await section(config), { error: { name: 'Error', message } }, `${config.provider} ${status}`);
    }
  });

  it('fails with the platform error for an answer cut short, a body that is not JSON and Base64 that does not decode', async () => {
    fakes.deepinfra.queue('cut');
    assert.equal((await section(deepinfra)).error.name, 'TypeError');
    fakes.elevenlabs.queue('cut');
    assert.equal((await section(elevenlabs)).error.name, 'TypeError');
    fakes.elevenlabs.queue('not-json');
    assert.equal((await section(elevenlabs)).error.name, 'SyntaxError');
    fakes.elevenlabs.queue('bad-base64');
    assert.equal((await section(elevenlabs)).error.name, 'InvalidCharacterError');
    fakes.deepinfra.queue('not-json');
    assert.equal((await section(deepinfra)).error.name, 'EncodingError');
  });

  it('names the connection when a service cannot be reached at all, for each service', async () => {
    const cut = (route) => route.abort('internetdisconnected');
    await page.route('**/*', cut);
    try {
      for (const config of [deepinfra, elevenlabs]) {
        assert.deepEqual(await section(config), { error: { name: 'Error', message: 'Reconnect to continue making this sarv.' } }, config.provider);
      }
    } finally {
      await page.unroute('**/*', cut);
    }
  });

  it('stops with an AbortError when the run aborts while the service is still answering', async () => {
    fakes.deepinfra.queue('slow');
    const outcome = section(deepinfra);
    await waitFor(() => fakes.deepinfra.requests.length === 1);
    await page.evaluate(() => window.controllers.at(-1).abort());
    assert.equal((await outcome).error.name, 'AbortError');
  });

  it('fails with the resampling message when the decoded audio is not at 24,000 Hz', async () => {
    const message = 'This browser could not resample provider audio. Try another browser.';
    assert.deepEqual(await section(deepinfra, sectionText, 44100), { error: { name: 'Error', message } });
    assert.deepEqual(await section(elevenlabs, sectionText, 48000), { error: { name: 'Error', message } });
  });

  it('fails a call that drips its answer once the time limit has passed on the page clock, not before', async () => {
    const timed = await browser.openPage();
    try {
      await timed.clock.install();
      await pauseClockAhead(timed.clock, timed);
      await prepareSectionPage(timed);
      for (const config of [deepinfra, elevenlabs]) {
        fakes[config.provider].queue('drip');
        let settled = false;
        const outcome = section(config, sectionText, 24000, timed).finally(() => (settled = true));
        await waitFor(() => fakes[config.provider].requests.length === 1);
        await timed.clock.runFor(sectionCallLimitMs - 1000);
        await new Promise((resolve) => setTimeout(resolve, 300));
        assert.equal(settled, false, `${config.provider} gave up before the limit`);
        await timed.clock.runFor(1000);
        const stillWaiting = new Promise((resolve) => setTimeout(() => resolve('still waiting'), 20_000));
        assert.deepEqual(await Promise.race([outcome, stillWaiting]), { error: { name: 'Error', message: tooSlowMessage } }, config.provider);
        fakes.reset();
      }
    } finally {
      await timed.close();
    }
  });

  it('refuses an answer far larger than a section, announced or not, and a WAV shorter than its header says', async () => {
    const cases = [
      [deepinfra, 'huge', tooLargeMessage],
      [deepinfra, 'huge-unannounced', tooLargeMessage],
      [elevenlabs, 'huge', tooLargeMessage],
      [elevenlabs, 'huge-unannounced', tooLargeMessage],
      [deepinfra, 'half', incompleteMessage],
    ];
    for (const [config, mode, message] of cases) {
      fakes[config.provider].queue(mode);
      assert.deepEqual(await section(config), { error: { name: 'Error', message } }, `${config.provider} ${mode}`);
    }
  });

  it('sends nothing when the settings do not validate', async () => {
    assert.equal((await section({ ...deepinfra, key: '   ' })).error.message, 'Enter your provider API key first.');
    assert.equal((await section({ ...elevenlabs, voice: 'a/b' })).error.message, 'Enter a valid ElevenLabs voice ID.');
    assert.equal((await section({ ...elevenlabs, model: 'eleven_v3' })).error.message, 'Choose a supported ElevenLabs model.');
    assert.equal((await section({ ...deepinfra, provider: 'openai' })).error.message, 'Unsupported speech provider.');
    assert.equal(fakes.deepinfra.requests.length + fakes.elevenlabs.requests.length, 0);
    assert.equal(fakes.deepinfra.preflights.length + fakes.elevenlabs.preflights.length, 0);
  });
});

/** Polls a condition of the test's own process (the fakes' records); gives up after 10 s. */
async function waitFor(condition) {
  for (let i = 0; i < 1000 && !condition(); i++) await new Promise((resolve) => setTimeout(resolve, 10));
  assert.ok(condition(), 'condition not reached');
}
