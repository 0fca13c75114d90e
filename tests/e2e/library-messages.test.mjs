// The library window's messages in the application's own engine (Chromium 102): a message about
// the draft, the key or the voice goes once the user mends what it was about, typed as a user
// types; one raised with Settings open shows on top, in Settings; an error in a short window
// brings the status line into view; and while Make's cost question is open (the application's
// own native dialog) neither a second Make nor a Continue starts anything, so the answered Make
// is never told that another tab is generating.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';

import { startSpeechServiceFakes } from '../fixtures/speech-services.mjs';
import { launchApp } from '../support/app.mjs';
import { PageSession, waitForHostBridge, waitForPages } from '../support/cdp.mjs';
import { holdDisplay, sleep, startWindowManager, waitFor, windowState, windowsByRole, xdotool } from '../support/desktop.mjs';
import { forgetProviderKeys, libraryUrl, recordChannelTraffic, seedFromPill, storeProviderKey } from '../support/library-app.mjs';
import { seededSarv } from '../support/library-seed.mjs';
import { prepareMakingPage, storedSarvsInPage, twoSections } from '../support/making-page.mjs';

const PILL = 'quillo://localhost/index.html';

const waiting = seededSarv({ id: 'waiting', title: 'Waiting', provider: 'deepinfra', parts: ['Not now.'], text: 'Not now.', created: 1 });

describe("the library window's messages in the application", () => {
  let releaseDisplay;
  let manager;
  let fakes;
  let app;
  let library;
  let libraryWindow;

  const evaluate = (fn, arg) => library.evaluate(`(${fn})(${JSON.stringify(arg ?? null)})`);
  const click = (selector) => evaluate((selector) => (document.querySelector(selector).click(), true), selector);
  const waitInLibrary = (fn, arg, what, timeoutMs = 20_000) => waitFor(() => evaluate(fn, arg), { what, timeoutMs });
  const statusLine = () =>
    evaluate(() => {
      const line = document.getElementById('message');
      return { text: line.textContent, error: line.classList.contains('error') };
    });
  const settingsMessage = () =>
    evaluate(() => ({ open: document.getElementById('settings').open, text: document.getElementById('settings-message')?.textContent ?? null }));

  /** Where an element is drawn: whether it is what a user sees at its own centre, and whether it is wholly in the viewport. */
  const seen = (id) =>
    evaluate((id) => {
      const element = document.getElementById(id);
      const box = element?.getBoundingClientRect();
      if (!box || box.width === 0 || box.height === 0) return { drawn: false };
      const top = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
      // Scrolling goes by whole pixels; the element may sit a fraction of one lower.
      return { drawn: true, onTop: element.contains(top), inView: box.top >= 0 && Math.floor(box.bottom) <= innerHeight };
    }, id);

  /**
   * Types into a field as the keyboard does (real input events), at the end of its text or over
   * all of it; resolves once the field holds the result, so its input handlers have run.
   */
  const type = async (id, text, { replace = false } = {}) => {
    const expected = await evaluate(
      ({ id, replace }) => {
        const field = document.getElementById(id);
        field.focus();
        if (replace) field.select();
        else field.setSelectionRange?.(field.value.length, field.value.length);
        return replace ? '' : field.value;
      },
      { id, replace },
    );
    await library.send('Input.insertText', { text });
    await waitInLibrary(({ id, value }) => document.getElementById(id).value === value, { id, value: expected + text }, `"${text}" typed into #${id}`);
  };

  /** Sets fields as a script would: only for the steps a test sets up, not for what it checks. */
  const setFields = (values) =>
    evaluate((values) => {
      for (const [id, value] of Object.entries(values)) {
        const control = document.getElementById(id);
        control.value = value;
        control.dispatchEvent(new Event(control.tagName === 'SELECT' ? 'change' : 'input', { bubbles: true }));
      }
      return true;
    }, values);

  const storedKey = (provider) => library.evaluate(`__QUILLO_HOST__.invoke('load_key', ${JSON.stringify({ provider })})`);

  /** Chooses a provider as the Settings select does, with `key` stored for it beforehand. */
  const chooseProvider = async (provider, key) => {
    assert.equal(await storeProviderKey(library, provider, key), true);
    await setFields({ provider });
    await waitInLibrary((key) => document.getElementById('api-key').value === key, key, `the stored key of ${provider} in the key field`);
  };

  const visibleWindows = async () => (await xdotool('search', '--onlyvisible', '--pid', app.child.pid).catch(() => '')).trim().split('\n').filter(Boolean);

  before(async () => {
    releaseDisplay = await holdDisplay();
    // The native question is a window of its own, and a window is resized through the manager.
    manager = await startWindowManager();
    fakes = await startSpeechServiceFakes();
    app = launchApp();
    const pages = await waitForPages(app.port, [PILL, libraryUrl]);
    library = await PageSession.open(pages.find((page) => page.url === libraryUrl).webSocketDebuggerUrl);
    await waitForHostBridge(library);
    libraryWindow = await waitFor(async () => (await windowsByRole(app.child.pid)).main, { what: 'the library window' });
    await waitFor(async () => (await windowState(libraryWindow)).viewable, { what: 'the library window on screen' });
    await seedFromPill(pages, [waiting]);
    await waitInLibrary(() => document.querySelector('#library > article[data-article="waiting"]') !== null, null, 'the seeded card');
    await evaluate(prepareMakingPage);
    await evaluate(() => (location.hash = '#new'));
    await waitInLibrary(() => !document.getElementById('create-view').hidden, null, 'the composer');
  });

  after(async () => {
    await forgetProviderKeys(library);
    library?.close();
    await app?.stop();
    await fakes?.close();
    await manager?.stop();
    releaseDisplay?.();
  });

  // A test that failed leaves no dialog open over the next one.
  beforeEach(async () => {
    await evaluate(() => {
      const settings = document.getElementById('settings');
      if (settings.open) settings.close();
      location.hash = '#new';
    });
    await waitInLibrary(() => !document.getElementById('create-view').hidden, null, 'the composer');
  });

  test('"Use between 20 and 250,000 characters." goes once the draft is mended', async () => {
    await type('text', 'Too short.');
    await click('#generate');
    await waitInLibrary(() => document.getElementById('message').textContent !== '', null, 'a message');
    assert.deepEqual(await statusLine(), { text: 'Use between 20 and 250,000 characters.', error: true });
    await type('text', ' Now long enough to be a sarv.');
    assert.deepEqual(await statusLine(), { text: '', error: false });
  });

  test('a missing key or a wrong voice ID shows on top in Settings, and goes once it is mended there', async () => {
    await chooseProvider('deepinfra', '');
    await click('#generate');
    await waitInLibrary(() => document.getElementById('settings').open, null, 'Settings opened by Make');
    assert.deepEqual(await settingsMessage(), { open: true, text: 'Enter your provider API key first.' });
    assert.deepEqual(await seen('settings-message'), { drawn: true, onTop: true, inView: true });
    await type('api-key', 'sk-e2e-deep');
    assert.deepEqual(await statusLine(), { text: '', error: false });
    assert.deepEqual(await settingsMessage(), { open: true, text: '' });
    // Saved where the application keeps keys, not only typed.
    await waitFor(async () => (await storedKey('deepinfra')) === 'sk-e2e-deep', { what: 'the typed key stored' });
    await click('#settings-done');

    await chooseProvider('elevenlabs', 'xi-e2e-eleven');
    await setFields({ 'eleven-voice': 'bad/voice' });
    await click('#generate');
    await waitInLibrary(() => document.getElementById('settings').open, null, 'Settings opened by Make');
    assert.deepEqual(await settingsMessage(), { open: true, text: 'Enter a valid ElevenLabs voice ID.' });
    assert.deepEqual(await seen('settings-message'), { drawn: true, onTop: true, inView: true });
    await type('eleven-voice', 'e2eVoice01', { replace: true });
    assert.deepEqual(await statusLine(), { text: '', error: false });
    assert.deepEqual(await settingsMessage(), { open: true, text: '' });
    await click('#settings-done');
  });

  test('an error in a short window brings the status line into view, and goes once the link changes', async () => {
    const { width } = await windowState(libraryWindow);
    // Asked for less than its minimum height, the window is made as short as it may be.
    await xdotool('windowsize', '--sync', libraryWindow, width, 300).catch(() => '');
    await waitInLibrary(() => innerHeight <= 560, null, 'the short window');
    await evaluate(() => scrollTo(0, 0));
    const below = await evaluate(() => Math.round(document.getElementById('generate').getBoundingClientRect().top - innerHeight));
    assert.ok(below > 0, `the status line's place is below the fold (Make starts ${below} pixels below it)`);

    await type('url', 'file:///etc/passwd');
    await click('#import');
    await waitInLibrary(() => document.getElementById('message').textContent !== '', null, 'a message');
    assert.deepEqual(await statusLine(), { text: 'Paste a web address that starts with http:// or https://.', error: true });
    assert.deepEqual(await seen('message'), { drawn: true, onTop: true, inView: true });
    await type('url', 'https://news.example/article', { replace: true });
    assert.deepEqual(await statusLine(), { text: '', error: false });
  });

  test("Make and Continue while the cost question is open do nothing; the answered Make is made, never refused as another tab's", async () => {
    fakes.reset();
    // Every answer comes late, so that a run started during the question still holds the
    // generation lock when the question is answered.
    fakes.deepinfra.delayMs = 5000;
    await chooseProvider('deepinfra', 'sk-e2e-deep');
    await setFields({ url: '', title: 'Asked about', text: twoSections });
    assert.equal(await library.evaluate(recordChannelTraffic), true);
    await evaluate(() => {
      const line = document.getElementById('message');
      window.__messages = [];
      const record = () => window.__messages.push({ text: line.textContent, error: line.classList.contains('error') });
      new MutationObserver(record).observe(line, { childList: true, characterData: true, subtree: true });
    });

    const windows = await visibleWindows();
    await click('#generate');
    const question = await waitFor(async () => (await visibleWindows()).find((id) => !windows.includes(id)), { what: 'the cost question' });
    const asks = () => evaluate(() => window.channelSent.filter((message) => message.includes('"ask"')));
    const [asked] = await asks();
    assert.ok(asked.includes(`Send ${twoSections.length} characters to DeepInfra?`), asked);

    // A second Make, by its button and by the form itself, then the waiting sarv's Continue.
    await click('#generate');
    await evaluate(() => document.getElementById('generate-form').requestSubmit());
    await evaluate(() => (location.hash = '#library'));
    const resume = '#library > article[data-article="waiting"] .row button';
    await waitInLibrary((resume) => (document.querySelector(resume)?.offsetParent ?? null) !== null, resume, 'the waiting card');
    assert.equal(await evaluate((resume) => document.querySelector(resume).textContent, resume), 'Try again');
    await click(resume);
    // A run started by the press would have taken the lock well before the answer.
    await sleep(500);
    const sentBeforeAnswer = fakes.deepinfra.requests.map((request) => request.body.input);

    await xdotool('windowactivate', '--sync', question);
    await sleep(200);
    await xdotool('key', 'Return');
    const sarvs = await waitFor(
      async () => {
        const stored = await evaluate(storedSarvsInPage);
        const made = stored.find((sarv) => sarv.title === 'Asked about');
        // An error shown meanwhile ends the wait as well: it is the run's refusal.
        const refused = await evaluate(() => window.__messages.some((message) => message.error && message.text !== ''));
        return made?.status === 'ready' || refused ? stored : null;
      },
      { timeoutMs: 120_000, what: 'the asked-about sarv made, or an error' },
    );
    const made = sarvs.find((sarv) => sarv.title === 'Asked about');
    // All of it at once, so that a failure shows the whole of what went wrong.
    assert.deepEqual(
      {
        sentBeforeAnswer,
        sarvs: sarvs.map((sarv) => [sarv.title, sarv.status, sarv.sections]),
        // Two sections are asked for at once, so they may reach the service in either order.
        sent: fakes.deepinfra.requests.map((request) => request.body.input).sort(),
        questions: (await asks()).length,
        errors: (await evaluate(() => window.__messages)).filter((message) => message.error).map((message) => message.text),
        statusLine: await statusLine(),
      },
      {
        sentBeforeAnswer: [],
        sarvs: [
          ['Asked about', 'ready', [0, 1]],
          ['Waiting', 'paused', []],
        ],
        sent: [...made.parts].sort(),
        questions: 1,
        errors: [],
        statusLine: { text: '', error: false },
      },
    );
  });
});
