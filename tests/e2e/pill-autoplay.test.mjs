import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchApp } from '../support/app.mjs';
import { PageSession, waitForPages } from '../support/cdp.mjs';

const PILL = 'quillo://localhost/index.html';

let app;
let pill;

before(async () => {
  app = launchApp();
  const pages = await waitForPages(app.port, [PILL]);
  pill = await PageSession.open(pages.find((p) => p.url === PILL).webSocketDebuggerUrl);
});

after(async () => {
  pill?.close();
  await app?.stop();
});

test('the pill page may start audio without a user gesture', async () => {
  // A tenth of a second of silence as a 24 kHz 16-bit mono WAV, played from an object URL as the pill does.
  const outcome = await pill.evaluate(`(async () => {
    const samples = 2400;
    const view = new DataView(new ArrayBuffer(44 + 2 * samples));
    const ascii = (at, text) => [...text].forEach((c, i) => view.setUint8(at + i, c.charCodeAt(0)));
    ascii(0, 'RIFF'); view.setUint32(4, 36 + 2 * samples, true); ascii(8, 'WAVE'); ascii(12, 'fmt ');
    view.setUint32(16, 16, true); view.setUint16(20, 1, true); view.setUint16(22, 1, true);
    view.setUint32(24, 24000, true); view.setUint32(28, 48000, true); view.setUint16(32, 2, true);
    view.setUint16(34, 16, true); ascii(36, 'data'); view.setUint32(40, 2 * samples, true);
    const audio = new Audio(URL.createObjectURL(new Blob([view.buffer], { type: 'audio/wav' })));
    return audio.play().then(() => 'played', (error) => error.name);
  })()`);
  assert.equal(outcome, 'played');
});
