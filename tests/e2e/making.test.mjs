// Making sarvs in the real application's library window: with the on-device voice from the
// loopback model hub, and with each remote service against its loopback fake and a key kept by
// the secret service; the cost question is the application's own native dialog, answered with
// the keyboard. A paused remote sarv is continued from the progress card.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startModelHub } from '../fixtures/model-hub.mjs';
import { mp3Copies, startSpeechServiceFakes } from '../fixtures/speech-services.mjs';
import { launchApp } from '../support/app.mjs';
import { PageSession, waitForHostBridge, waitForPages } from '../support/cdp.mjs';
import { forgetProviderKeys, storeProviderKey } from '../support/library-app.mjs';
import { holdDisplay, sleep, startWindowManager, waitFor, xdotool } from '../support/desktop.mjs';
import {
  fireHeldTimersInPage,
  holdLongTimersInPage,
  prepareMakingPage,
  storedSarvsInPage,
  threeSections,
  twoSections,
} from '../support/making-page.mjs';
import { incompleteMessage, sectionCallLimitMs, tooLargeMessage, tooSlowMessage, unusableMessage } from '../../web/pipeline/remote-voices/provider-answer.js';
import { unsendableKeyMessage } from '../../web/pipeline/remote-voices/provider-key-text.js';
import { importDuringRunText } from '../../web/library/composer/draft-rules.js';

const LIBRARY = 'quillo://localhost/app.html';

describe('making sarvs in the library window', () => {
  let releaseDisplay;
  let manager;
  let hub;
  let fakes;
  let app;
  let library;

  const evaluate = (fn, arg) => library.evaluate(`(${fn})(${JSON.stringify(arg ?? null)})`);
  const storedSarvs = () => evaluate(storedSarvsInPage);

  /** Fills the draft and settings, and presses Make. */
  const make = (draft) =>
    evaluate((draft) => {
      const set = (id, value) => {
        const control = document.getElementById(id);
        control.value = value;
        control.dispatchEvent(new Event(control.tagName === 'SELECT' ? 'change' : 'input', { bubbles: true }));
      };
      for (const [id, value] of Object.entries(draft)) set(id, value);
      window.__stages = [];
      const panel = document.getElementById('generation-panel');
      new MutationObserver(() => window.__stages.at(-1) !== panel.dataset.stage && window.__stages.push(panel.dataset.stage)).observe(panel, {
        attributes: true,
        attributeFilter: ['data-stage'],
      });
      document.getElementById('generate').click();
      return true;
    }, draft);

  /** Chooses a provider as the Settings select does; its stored key comes from the secret service. */
  const chooseProvider = async (provider, key) => {
    assert.equal(await storeProviderKey(library, provider, key), true);
    await evaluate((provider) => {
      const select = document.getElementById('provider');
      select.value = provider;
      select.dispatchEvent(new Event('change'));
    }, provider);
    await waitFor(() => evaluate(() => document.getElementById('api-key').value), { what: 'the stored key in the key field' }).then((value) =>
      assert.equal(value, key),
    );
  };

  /** Fills in the ElevenLabs voice id, as a user does in Settings. */
  const chooseElevenLabsVoice = (voice) =>
    evaluate((voice) => {
      const field = document.getElementById('eleven-voice');
      field.value = voice;
      field.dispatchEvent(new Event('input', { bubbles: true }));
    }, voice);

  /** Chooses how many remote sections are requested at once, as the Settings select does. */
  const sectionsAtOnce = (count) =>
    evaluate((count) => {
      const select = document.getElementById('cloud-parallel');
      select.value = String(count);
      select.dispatchEvent(new Event('change'));
    }, count);

  /** Answers the application's native cost question with its default button, "Send". */
  const answerCostQuestion = async (before) => {
    const dialog = await waitFor(
      async () => {
        const ids = (await xdotool('search', '--onlyvisible', '--pid', app.child.pid).catch(() => '')).trim().split('\n');
        return ids.find((id) => id && !before.includes(id));
      },
      { what: 'the cost question' },
    );
    await xdotool('windowactivate', '--sync', dialog);
    await sleep(200);
    await xdotool('key', 'Return');
  };
  const visibleWindows = async () => (await xdotool('search', '--onlyvisible', '--pid', app.child.pid).catch(() => '')).trim().split('\n');

  const runEnded = (stage) =>
    waitFor(
      () =>
        evaluate(
          (stage) => document.getElementById('generation-panel').dataset.stage === stage && !document.getElementById('generate').disabled,
          stage,
        ),
      { timeoutMs: 120_000, what: `the run to end "${stage}"` },
    );

  /** Makes a DeepInfra sarv of three sections, one at a time, held at its first section's request. */
  const startHeldRun = async (title) => {
    fakes.reset();
    await chooseProvider('deepinfra', 'sk-e2e-deep');
    await sectionsAtOnce(1);
    fakes.deepinfra.queue('held');
    const windows = await visibleWindows();
    await make({ title, text: threeSections });
    await answerCostQuestion(windows);
    await waitFor(() => fakes.deepinfra.requests.length === 1, { what: 'the first section request' });
  };

  before(async () => {
    releaseDisplay = await holdDisplay();
    manager = await startWindowManager();
    hub = await startModelHub();
    fakes = await startSpeechServiceFakes();
    app = launchApp();
    const pages = await waitForPages(app.port, [LIBRARY]);
    library = await PageSession.open(pages.find((p) => p.url === LIBRARY).webSocketDebuggerUrl);
    await waitForHostBridge(library);
    await waitFor(() => evaluate(() => document.activeElement?.matches('h1, h2')), { what: 'the first view' });
    await evaluate(prepareMakingPage);
  });

  after(async () => {
    await forgetProviderKeys(library);
    library?.close();
    await app?.stop();
    await fakes?.close();
    await hub?.close();
    await manager?.stop();
    releaseDisplay?.();
  });

  test('Make with the on-device voice records a two-section text "ready" while the card shows its stages', async () => {
    await make({ title: 'On device', text: twoSections });
    await runEnded('ready');
    const [sarv] = await storedSarvs();
    assert.equal(sarv.title, 'On device');
    assert.equal(sarv.provider, 'local');
    assert.equal(sarv.status, 'ready');
    assert.equal(sarv.parts.length, 2);
    assert.deepEqual(sarv.sections, [0, 1]);
    assert.ok(sarv.duration > 0);
    const stages = await evaluate(() => window.__stages);
    assert.deepEqual(stages.filter((stage) => stage !== 'preparing').slice(-2), ['recording', 'ready']);
    assert.ok(stages.indexOf('recording') > 0, `stages ${stages}`);
    assert.equal(fakes.deepinfra.requests.length + fakes.elevenlabs.requests.length, 0);
  });

  test('Make pressed the moment the button is offered again after a run starts the next sarv', async () => {
    await make({ title: 'Before', text: twoSections });
    // Pressed from the button's own change, so the press lands in the first instant it is offered.
    await evaluate((text) => {
      const button = document.getElementById('generate');
      new MutationObserver((_, observer) => {
        if (button.disabled) return;
        observer.disconnect();
        for (const [id, value] of [['title', 'After'], ['text', text]]) {
          document.getElementById(id).value = value;
          document.getElementById(id).dispatchEvent(new Event('input', { bubbles: true }));
        }
        button.click();
      }).observe(button, { attributes: true, attributeFilter: ['disabled'] });
    }, twoSections);
    const [after, before] = await waitFor(
      async () => {
        const sarvs = await storedSarvs();
        return sarvs[0]?.title === 'After' && sarvs[0].status === 'ready' ? sarvs : null;
      },
      { timeoutMs: 120_000, what: 'the second sarv stored "ready"' },
    );
    assert.equal(before.title, 'Before');
    assert.equal(before.status, 'ready');
    assert.deepEqual(after.sections, [0, 1]);
    assert.equal(await evaluate(() => document.getElementById('message').textContent), '');
  });

  test('Make with DeepInfra sends the stored key to DeepInfra only; a paused sarv continues with the missing sections', async () => {
    await chooseProvider('deepinfra', 'sk-e2e-deep');
    await sectionsAtOnce(1);
    fakes.deepinfra.queue('ok', 500);
    const windows = await visibleWindows();
    await make({ title: 'Deep', text: threeSections });
    await answerCostQuestion(windows);
    await runEnded('paused');
    let [sarv] = await storedSarvs();
    assert.equal(sarv.status, 'paused');
    assert.equal(sarv.error, 'Provider could not generate this section (500). Completed sections are saved.');
    assert.deepEqual(sarv.sections, [0]);

    await evaluate(() => document.getElementById('generation-action').click());
    await runEnded('ready');
    [sarv] = await storedSarvs();
    assert.equal(sarv.status, 'ready');
    assert.deepEqual(sarv.sections, [0, 1, 2]);
    const sent = fakes.deepinfra.requests.map((request) => [request.headers.authorization, request.body.input]);
    assert.deepEqual(sent, [sarv.parts[0], sarv.parts[1], sarv.parts[1], sarv.parts[2]].map((part) => ['Bearer sk-e2e-deep', part]));
    assert.equal(fakes.elevenlabs.requests.length, 0);
  });

  test("Make with ElevenLabs decodes its MP3 in the web view into sections as long as the service's audio, with the word times", async () => {
    fakes.reset();
    await chooseProvider('elevenlabs', 'xi-e2e-eleven');
    await chooseElevenLabsVoice('e2eVoice');
    const windows = await visibleWindows();
    await make({ title: 'Eleven', text: twoSections });
    await answerCostQuestion(windows);
    await runEnded('ready');
    const [sarv] = await storedSarvs();
    assert.equal(sarv.provider, 'elevenlabs');
    assert.equal(sarv.voiceName, 'Your ElevenLabs voice');
    assert.deepEqual(sarv.sections, [0, 1]);
    assert.equal(sarv.withWords, 2);
    assert.deepEqual(
      fakes.elevenlabs.requests.map((request) => [request.path, request.headers['xi-api-key']]),
      sarv.parts.map(() => ['/v1/text-to-speech/e2eVoice/with-timestamps', 'xi-e2e-eleven']),
    );
    assert.equal(fakes.deepinfra.requests.length, 0);
    const seconds = await evaluate(
      (id) =>
        new Promise((resolve, reject) => {
          const opening = indexedDB.open('lumaro-reader');
          opening.onerror = () => reject(opening.error);
          opening.onsuccess = () => {
            const chunks = opening.result.transaction('chunks').objectStore('chunks').getAll();
            chunks.onsuccess = () => {
              opening.result.close();
              const own = chunks.result.filter((chunk) => chunk.article === id).sort((a, b) => a.index - b.index);
              resolve(own.map((chunk) => (chunk.blob.size - 44) / 48000));
            };
          };
        }),
      sarv.id,
    );
    // Each answer holds whole seconds of 44.1 kHz MP3, each with the encoder's padding frames.
    sarv.parts.forEach((part, i) => {
      const sent = mp3Copies(part);
      assert.ok(seconds[i] >= sent && seconds[i] < (sent * 26500) / 24000, `section ${i}: ${seconds[i]} s for ${sent} s of audio`);
    });
  });

  test('a stored key that no request can carry is refused before the cost question, and nothing is sent', async () => {
    fakes.reset();
    await chooseProvider('deepinfra', 'ключ-🔑');
    const windows = await visibleWindows();
    const before = (await storedSarvs()).length;
    await make({ title: 'Unsendable', text: twoSections });
    await waitFor(() => evaluate(() => document.getElementById('settings').open && !document.getElementById('generate').disabled), {
      what: 'Settings opened and Make offered again',
    });
    assert.equal(await evaluate(() => document.getElementById('settings-message').textContent), unsendableKeyMessage);
    assert.deepEqual(await visibleWindows(), windows, 'no cost question');
    assert.equal((await storedSarvs()).length, before);
    assert.equal(fakes.deepinfra.requests.length, 0);
    await evaluate(() => document.getElementById('settings').close());
  });

  test('"Forget key" during a run: the next section is not sent with the forgotten key, and the run pauses', async () => {
    await startHeldRun('Forgotten');
    await evaluate(() => {
      document.getElementById('settings-open').click();
      document.getElementById('forget-key').click();
      document.getElementById('settings').close();
    });
    fakes.deepinfra.releaseHeld();
    await runEnded('paused');
    const [sarv] = await storedSarvs();
    assert.equal(sarv.title, 'Forgotten');
    assert.equal(sarv.error, 'Enter your provider API key first.');
    assert.deepEqual(sarv.sections, [0]);
    assert.deepEqual(
      fakes.deepinfra.requests.map((request) => request.headers.authorization),
      ['Bearer sk-e2e-deep'],
    );
  });

  test('during a run, Enter in the link field says why nothing is imported; a key typed in Settings that no request can carry is refused and the stored one kept', async () => {
    await startHeldRun('Enter during a run');
    const line = await evaluate(() => {
      const url = document.getElementById('url');
      url.value = 'https://example.com/article';
      url.dispatchEvent(new Event('input', { bubbles: true }));
      url.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
      const message = document.getElementById('message');
      const shown = { text: message.textContent, error: message.classList.contains('error') };
      url.value = '';
      url.dispatchEvent(new Event('input', { bubbles: true }));
      return shown;
    });
    assert.deepEqual(line, { text: importDuringRunText, error: true });
    fakes.deepinfra.releaseHeld();
    await runEnded('ready');

    const shown = await evaluate(() => {
      document.getElementById('settings-open').click();
      const field = document.getElementById('api-key');
      field.value = 'ключ-🔑';
      field.dispatchEvent(new Event('input', { bubbles: true }));
      return document.getElementById('settings-message').textContent;
    });
    assert.equal(shown, unsendableKeyMessage);
    // Past the pause after which a typed key is saved.
    await sleep(1000);
    assert.equal(await library.evaluate(`__QUILLO_HOST__.invoke('load_key', { provider: 'deepinfra' })`), 'sk-e2e-deep');
    await evaluate(() => document.getElementById('settings').close());
    // The field shows the stored key again, for the tests that follow.
    await chooseProvider('deepinfra', 'sk-e2e-deep');
  });

  test("remote sections are asked for from a worker: the page's main thread sends no request to either service", async () => {
    await sectionsAtOnce(1);
    await evaluate(() => {
      window.__pageServiceCalls = 0;
      window.__pageFetch = window.fetch;
      window.fetch = function (input, ...rest) {
        // Both services' paths start with their API version.
        if (new URL(String(input?.url ?? input), location.href).pathname.startsWith('/v1/')) window.__pageServiceCalls += 1;
        return window.__pageFetch.call(this, input, ...rest);
      };
    });
    try {
      for (const [provider, key] of [
        ['deepinfra', 'sk-e2e-deep'],
        ['elevenlabs', 'xi-e2e-eleven'],
      ]) {
        fakes.reset();
        await chooseProvider(provider, key);
        const windows = await visibleWindows();
        await make({ title: `From a worker ${provider}`, text: twoSections });
        await answerCostQuestion(windows);
        await runEnded('ready');
        const [sarv] = await storedSarvs();
        assert.equal(sarv.title, `From a worker ${provider}`);
        assert.deepEqual(sarv.sections, [0, 1]);
        assert.equal(fakes[provider].requests.length, 2, provider);
      }
      assert.equal(await evaluate(() => window.__pageServiceCalls), 0);
    } finally {
      await evaluate(() => (window.fetch = window.__pageFetch));
    }
  });

  test('a remote answer that drips, one far too large, one cut short or of no use, and a hang-up each pause the sarv with a message', async () => {
    await sectionsAtOnce(1);
    await evaluate(holdLongTimersInPage, sectionCallLimitMs);
    for (const [provider, mode, message] of [
      ['deepinfra', 'drip', tooSlowMessage],
      ['deepinfra', 'huge', tooLargeMessage],
      ['deepinfra', 'half', incompleteMessage],
      ['deepinfra', 'cut', unusableMessage],
      ['deepinfra', 'not-json', unusableMessage],
      ['elevenlabs', 'cut', unusableMessage],
      ['elevenlabs', 'not-json', unusableMessage],
      ['elevenlabs', 'bad-base64', unusableMessage],
      ['elevenlabs', 'not-audio', unusableMessage],
      ['elevenlabs', 'hang-up', 'Reconnect to continue making this sarv.'],
    ]) {
      fakes.reset();
      if (provider === 'deepinfra') await chooseProvider(provider, 'sk-e2e-deep');
      else {
        await chooseProvider(provider, 'xi-e2e-eleven');
        await chooseElevenLabsVoice('e2eVoice');
      }
      if (mode === 'hang-up') fakes[provider].hangingUp = true;
      else fakes[provider].queue(mode);
      const windows = await visibleWindows();
      await make({ title: `Faulty ${provider} ${mode}`, text: twoSections });
      await answerCostQuestion(windows);
      if (mode === 'drip') {
        await waitFor(() => fakes.deepinfra.requests.length === 1, { what: 'the section request' });
        // A healthy service's wait is no reason to give up; the limit is.
        assert.equal(await evaluate(fireHeldTimersInPage, sectionCallLimitMs - 1000), 0);
        assert.equal(await evaluate(fireHeldTimersInPage, sectionCallLimitMs), 1);
      }
      await runEnded('paused');
      const [sarv] = await storedSarvs();
      assert.equal(sarv.title, `Faulty ${provider} ${mode}`);
      assert.equal(sarv.status, 'paused', mode);
      assert.equal(sarv.error, message);
      assert.deepEqual(sarv.sections, []);
      if (mode !== 'hang-up') assert.equal(fakes[provider].requests.length, 1);
    }
  });
});
