// The remote voices' answers in the application's own web view (its Chromium is older than the
// page tests' one): the library page reaches both fakes under the pages' policy, and its Web
// Audio decodes each service's audio into 24,000 Hz samples.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { mp3Copies, startSpeechServiceFakes } from '../fixtures/speech-services.mjs';
import { launchApp } from '../support/app.mjs';
import { PageSession, waitForHostBridge, waitForPages } from '../support/cdp.mjs';

const LIBRARY = 'quillo://localhost/app.html';

let app;
let fakes;
let library;

before(async () => {
  fakes = await startSpeechServiceFakes();
  app = launchApp();
  const pages = await waitForPages(app.port, [LIBRARY]);
  library = await PageSession.open(pages.find((p) => p.url === LIBRARY).webSocketDebuggerUrl);
  await waitForHostBridge(library);
});

after(async () => {
  library?.close();
  await app?.stop();
  await fakes?.close();
});

/**
 * Posts one section request from the page as the remote voices send it, and decodes the answer
 * in a 24,000 Hz context; gives what was decoded, or the error's name and message.
 */
const decodeAnswer = (url, headers, body, kind) => `(async () => {
  const context = new AudioContext({ sampleRate: 24000 });
  try {
    const response = await fetch(${JSON.stringify(url)}, {
      method: 'POST', credentials: 'omit',
      headers: ${JSON.stringify(headers)}, body: ${JSON.stringify(JSON.stringify(body))},
    });
    let bytes;
    if (${JSON.stringify(kind)} === 'mp3') {
      const binary = atob((await response.json()).audio_base64);
      bytes = new Uint8Array(binary.length);
      for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
      bytes = bytes.buffer;
    } else {
      bytes = await response.arrayBuffer();
    }
    const audio = await context.decodeAudioData(bytes);
    const first = audio.getChannelData(0);
    let peak = 0;
    for (const sample of first) peak = Math.max(peak, Math.abs(sample));
    return { status: response.status, sampleRate: audio.sampleRate, length: audio.length, peak, agent: navigator.userAgent };
  } catch (error) {
    return { error: error.name + ': ' + error.message, agent: navigator.userAgent };
  } finally {
    await context.close();
  }
})()`;

test("the application's web view decodes the ElevenLabs MP3 and the DeepInfra WAV at 24,000 Hz", async () => {
  const text = 'One short section.';
  const mp3 = await library.evaluate(
    decodeAnswer(
      `${fakes.elevenlabs.url}/v1/text-to-speech/voice1/with-timestamps?output_format=mp3_44100_128`,
      { 'Content-Type': 'application/json', 'xi-api-key': 'xi-test' },
      { text, model_id: 'eleven_flash_v2_5' },
      'mp3',
    ),
  );
  console.log('ElevenLabs MP3 in the web view:', JSON.stringify(mp3));
  assert.equal(mp3.error, undefined, mp3.error);
  assert.equal(mp3.sampleRate, 24000);
  const seconds = mp3Copies(text);
  assert.ok(mp3.length >= seconds * 24000 && mp3.length < seconds * 26500, `length ${mp3.length}`);
  assert.ok(mp3.peak > 0.3, `peak ${mp3.peak}`);

  const wav = await library.evaluate(
    decodeAnswer(
      `${fakes.deepinfra.url}/v1/openai/audio/speech`,
      { 'Content-Type': 'application/json', Authorization: 'Bearer di-test' },
      { model: 'hexgrad/Kokoro-82M', input: text, voice: 'af_heart', response_format: 'wav' },
      'wav',
    ),
  );
  assert.equal(wav.error, undefined, wav.error);
  assert.equal(wav.sampleRate, 24000);
  assert.ok(wav.peak > 0.2);
  assert.equal(fakes.elevenlabs.requests.length, 1);
  assert.equal(fakes.deepinfra.requests.length, 1);
});
