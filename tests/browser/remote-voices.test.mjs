// The remote voices in Chromium against the loopback fakes of both services: the requests as the
// services see them, the decoding into 24,000 Hz samples with word times, and every failure.
import assert from 'node:assert/strict';
import { after, afterEach, before, describe, it } from 'node:test';
import { readFileSync } from 'node:fs';
import { loopbackDeployment } from '../support/build-pages.mjs';
import { startPipelineBrowser } from '../support/pipeline-page.mjs';
import { mp3Copies, secondsPerCharacter, startSpeechServiceFakes } from '../fixtures/speech-services.mjs';
import { pauseClockAhead } from '../support/page-clock.mjs';
import { incompleteMessage, sectionCallLimitMs, tooLargeMessage, tooSlowMessage, unusableMessage } from '../../web/pipeline/remote-voices/provider-answer.js';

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
    const { fetchProviderSection } = await import('/web/pipeline/remote-voices/remote-voices.js');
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

  it("says that the service's answer could not be used when it is cut off, not JSON, not Base64 or not audio", async () => {
    const cases = [
      [deepinfra, 'cut'],
      [elevenlabs, 'cut'],
      [elevenlabs, 'not-json'],
      [elevenlabs, 'bad-base64'],
      [elevenlabs, 'not-audio'],
      [deepinfra, 'not-json'],
    ];
    for (const [config, mode] of cases) {
      fakes[config.provider].queue(mode);
      assert.deepEqual(await section(config), { error: { name: 'Error', message: unusableMessage } }, `${config.provider} ${mode}`);
    }
  });

  it('names the connection when a service cannot be reached at all or hangs up, for each service', async () => {
    const reconnect = { error: { name: 'Error', message: 'Reconnect to continue making this sarv.' } };
    for (const config of [deepinfra, elevenlabs]) {
      fakes[config.provider].hangingUp = true;
      assert.deepEqual(await section(config), reconnect, `${config.provider} hanging up`);
    }
    const cut = (route) => route.abort('internetdisconnected');
    await page.route('**/*', cut);
    try {
      for (const config of [deepinfra, elevenlabs]) assert.deepEqual(await section(config), reconnect, config.provider);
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
