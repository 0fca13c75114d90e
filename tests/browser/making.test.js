// Making and continuing sarvs in the library page, in Chromium with the recorded fake host, the
// tiny on-device voice on its loopback hub and the loopback fakes of both remote services.
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { startSpeechServiceFakes } from '../fixtures/speech-services.mjs';
import { commandCalls } from '../support/fake-host.mjs';
import { seededSarv, sectionsOf } from '../support/library-seed.mjs';
import { prepareMakingPage, storedSarvsInPage, threeSections, twoSections } from '../support/making-page.mjs';
import { countShelfWorkerReads } from '../support/shelf-worker-reads.mjs';
import { importDuringRunText } from '../../web/library/composer/draft-rules.js';
import { unsendableKeyMessage } from '../../web/pipeline/remote-voices/provider-key-text.js';
import { useLibraryBrowser } from './library-setup.mjs';

const library = useLibraryBrowser();
let fakes;
beforeAll(async () => {
  fakes = await startSpeechServiceFakes();
});
afterAll(() => fakes?.close());
afterEach(() => fakes.reset());

/**
 * Runs in the page before its modules: `storageEstimate` replaces the browser's storage estimate;
 * `failSectionStore` (n) makes the n-th section store fail as a full disk does, and with
 * `diskStaysFull` every store after it fails too.
 */
function pageSetup({ storageEstimate, failSectionStore, diskStaysFull }) {
  // Every read of the whole list of sarvs, whoever makes it: the page, or the shelf worker asked.
  window.libraryReads = 0;
  const getAll = IDBObjectStore.prototype.getAll;
  IDBObjectStore.prototype.getAll = function (...args) {
    if (this.name === 'articles') window.libraryReads += 1;
    return getAll.apply(this, args);
  };
  if (storageEstimate) navigator.storage.estimate = async () => storageEstimate;
  if (failSectionStore) {
    const put = IDBObjectStore.prototype.put;
    let sectionStores = 0;
    let full = false;
    IDBObjectStore.prototype.put = function (...args) {
      if (this.name === 'chunks' && ++sectionStores === failSectionStore) full = true;
      if (full) {
        full = diskStaysFull;
        throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      }
      return put.apply(this, args);
    };
  }
}

/** Opens the library page, its first view shown, ready for Make. */
async function openMakingPage({ answers, hash, storageEstimate, failSectionStore, diskStaysFull = false } = {}) {
  const page = await library.openLibrary({
    answers,
    hash,
    beforeLoad: [countShelfWorkerReads, pageSetup],
    beforeLoadArg: { storageEstimate, failSectionStore, diskStaysFull },
  });
  await page.waitForFunction(() => document.activeElement?.matches('h1, h2'));
  await page.evaluate(prepareMakingPage);
  return page;
}

/** Fills the composer the way typing or pasting would. */
async function fillDraft(page, { title = '', text = '', url = '' }) {
  await page.evaluate(
    ({ title, text, url }) => {
      for (const [id, value] of Object.entries({ title, text, url })) {
        const field = document.getElementById(id);
        field.value = value;
        field.dispatchEvent(new Event('input', { bubbles: true }));
      }
    },
    { title, text, url },
  );
}

/** Chooses a provider and key in Settings without opening the dialog. */
async function chooseProvider(page, provider, { key = '', parallel, voice } = {}) {
  await page.evaluate(
    ({ provider, key, parallel, voice }) => {
      const set = (id, value) => {
        const control = document.getElementById(id);
        control.value = value;
        control.dispatchEvent(new Event(control.tagName === 'SELECT' ? 'change' : 'input', { bubbles: true }));
      };
      set('provider', provider);
      set('api-key', key);
      if (parallel) set('cloud-parallel', parallel);
      if (voice) set('eleven-voice', voice);
    },
    { provider, key, parallel, voice },
  );
}

const storedSarvs = (page) => page.evaluate(storedSarvsInPage);
const statusLine = (page) => page.evaluate(() => ({ text: document.getElementById('message').textContent, error: document.getElementById('message').className === 'error' }));
const draft = (page) => page.evaluate(() => ({ title: document.getElementById('title').value, text: document.getElementById('text').value }));

/** Waits until the run has ended with the card in `stage`. */
const runEnded = (page, stage) =>
  page.waitForFunction(
    (stage) => document.getElementById('generation-panel').dataset.stage === stage && !document.getElementById('generate').disabled,
    stage,
    { timeout: 60_000 },
  );

async function make(page) {
  await page.click('#generate');
}

describe('Make with the on-device voice', () => {
  it('refuses 19 and 250,001 characters and makes a sarv of 20, which ends "ready"', async () => {
    const page = await openMakingPage();
    await fillDraft(page, { text: `  ${'a'.repeat(19)}  ` });
    await make(page);
    expect(await statusLine(page)).toEqual({ text: 'Use between 20 and 250,000 characters.', error: true });
    await fillDraft(page, { text: 'a '.repeat(125_000) + 'b' });
    await make(page);
    expect(await statusLine(page)).toEqual({ text: 'Use between 20 and 250,000 characters.', error: true });
    expect(await storedSarvs(page)).toEqual([]);

    await fillDraft(page, { title: '  A short one  ', text: '  Exactly twenty chars  ', url: '' });
    await make(page);
    await runEnded(page, 'ready');
    const [sarv] = await storedSarvs(page);
    expect(sarv).toMatchObject({
      title: 'A short one',
      text: 'Exactly twenty chars',
      source: '',
      provider: 'local',
      voice: 'af_heart',
      voiceName: 'Heart',
      model: 'hexgrad/Kokoro-82M',
      parts: ['Exactly twenty chars'],
      completed: 1,
      savedCount: 1,
      position: 0,
      status: 'ready',
      error: '',
      sections: [0],
    });
    expect(typeof sarv.id).toBe('string');
    expect(sarv.parallel).toBeUndefined();
    expect(await page.textContent('#generation-heading')).toBe('Your sarv is ready.');
    expect(await page.textContent('#generation-action')).toBe('Play sarv');
    expect(fakes.deepinfra.requests.length + fakes.elevenlabs.requests.length).toBe(0);
  });

  it('shows the new sarv on the shelf as it is made without reading the library back from storage', async () => {
    await library.seed(
      seededSarv({ id: 'older', title: 'An older sarv', status: 'ready', created: 1 }, sectionsOf(1)),
      seededSarv({ id: 'unfinished', title: 'Half made', parts: ['One.', 'Two.'], created: 2 }, sectionsOf(1)),
    );
    const page = await openMakingPage({ hash: '#new' });
    await page.waitForFunction(() => document.querySelectorAll('#library > article').length === 2);
    await page.evaluate(() => (window.libraryReads = 0));
    await fillDraft(page, { title: 'Brand new', text: twoSections });
    await make(page);
    // While the run goes on, the shelf already lists the sarv being made, first.
    await page.waitForFunction(() => document.querySelector('#library > article')?.textContent.includes('Brand new'));
    await runEnded(page, 'ready');
    expect(await page.evaluate(() => window.libraryReads)).toBe(0);
    const cards = await page.evaluate(() => [...document.querySelectorAll('#library > article')].map((card) => card.textContent));
    const titles = ['Brand new', 'Half made', 'An older sarv'];
    expect(cards.map((text) => titles.filter((title) => text.includes(title)))).toEqual(titles.map((title) => [title]));
    expect((await storedSarvs(page)).map((sarv) => [sarv.title, sarv.status])).toEqual([
      ['Brand new', 'ready'],
      ['Half made', 'paused'],
      ['An older sarv', 'ready'],
    ]);
  });

  it('keeps the draft and stores nothing when the storage question is declined', async () => {
    const page = await openMakingPage({ answers: { ask: false }, storageEstimate: { quota: 40_000_000, usage: 39_500_000 } });
    const text = 'word '.repeat(5000).trim();
    await fillDraft(page, { title: 'Long', text });
    await make(page);
    await page.waitForFunction(() => !document.getElementById('generate').disabled);
    const [ask] = await commandCalls(page, 'ask');
    // 5,000 words at 160 a minute and 48,000 bytes a second: 90 MB.
    expect(ask).toEqual({
      message: 'This sarv needs about 90 MB of storage, but this browser reports about 0 MB free. Recording pauses if storage fills. Continue anyway?',
      ok: 'Continue',
    });
    expect(await storedSarvs(page)).toEqual([]);
    expect(await draft(page)).toEqual({ title: 'Long', text });
  });
});

describe('Make with a remote voice', () => {
  it('asks about the cost with the count grouped, and a declined question stores nothing', async () => {
    const page = await openMakingPage({ answers: { ask: false } });
    await chooseProvider(page, 'deepinfra', { key: 'di-key' });
    await fillDraft(page, { text: 'x'.repeat(1234) });
    await make(page);
    await page.waitForFunction(() => !document.getElementById('generate').disabled);
    expect(await commandCalls(page, 'ask')).toEqual([
      {
        message: 'Send 1,234 characters to DeepInfra? Generation is billed to your account. Completed sections are saved if interrupted.',
        ok: 'Send',
      },
    ]);
    expect(await storedSarvs(page)).toEqual([]);
    expect((await draft(page)).text).toBe('x'.repeat(1234));
    expect(fakes.deepinfra.requests).toEqual([]);
  });

  it.each([
    ['deepinfra', { key: '   ' }, 'Enter your provider API key first.'],
    ['elevenlabs', { key: 'k', voice: 'bad/voice' }, 'Enter a valid ElevenLabs voice ID.'],
    ['deepinfra', { key: 'ключ-🔑' }, unsendableKeyMessage],
    ['elevenlabs', { key: 'xi\u0000key', voice: 'myVoice01' }, unsendableKeyMessage],
  ])('%s settings that do not validate open Settings with the message, before any question', async (provider, settings, message) => {
    const page = await openMakingPage({ answers: { ask: true } });
    await chooseProvider(page, provider, settings);
    await fillDraft(page, { text: twoSections });
    await make(page);
    await page.waitForFunction(() => document.getElementById('settings').open);
    expect(await statusLine(page)).toEqual({ text: message, error: true });
    expect(await commandCalls(page, 'ask')).toEqual([]);
    expect(await storedSarvs(page)).toEqual([]);
  });

  it('records an ElevenLabs sarv with word times, the key sent only to ElevenLabs', async () => {
    const page = await openMakingPage({ answers: { ask: true } });
    await chooseProvider(page, 'elevenlabs', { key: ' xi-key ', voice: 'myVoice01' });
    await fillDraft(page, { title: 'Eleven', text: twoSections });
    await make(page);
    await runEnded(page, 'ready');
    const [sarv] = await storedSarvs(page);
    expect(sarv).toMatchObject({
      provider: 'elevenlabs',
      voice: 'myVoice01',
      voiceName: 'Your ElevenLabs voice',
      model: 'eleven_flash_v2_5',
      status: 'ready',
      sections: [0, 1],
      withWords: 2,
    });
    // A remote voice records sections side by side, so they may reach the service in either order.
    const sent = fakes.elevenlabs.requests.map((r) => [r.headers['xi-api-key'], r.body.text]);
    expect(sent.sort()).toEqual(sarv.parts.map((part) => ['xi-key', part]).sort());
    expect(fakes.deepinfra.requests).toEqual([]);
  });

  it('records with either service without opening an audio output, and leaves no section worker behind', async () => {
    const page = await openMakingPage({ answers: { ask: true } });
    await page.evaluate(() => {
      window.audioOutputs = 0;
      window.AudioContext = class extends window.AudioContext {
        constructor(...args) {
          super(...args);
          window.audioOutputs += 1;
        }
      };
      window.sectionWorkers = { made: 0, ended: 0 };
      window.Worker = class extends window.Worker {
        constructor(url, options) {
          super(url, options);
          this.isSection = String(url).includes('remote-section');
          if (this.isSection) window.sectionWorkers.made += 1;
        }

        terminate() {
          if (this.isSection) window.sectionWorkers.ended += 1;
          super.terminate();
        }
      };
    });
    for (const [provider, options] of [
      ['deepinfra', { key: 'di-key' }],
      ['elevenlabs', { key: 'xi-key', voice: 'myVoice01' }],
    ]) {
      await chooseProvider(page, provider, options);
      await fillDraft(page, { title: provider, text: twoSections });
      await make(page);
      await runEnded(page, 'ready');
    }
    const sarvs = await storedSarvs(page);
    expect(sarvs.map((sarv) => [sarv.provider, sarv.status, sarv.sections])).toEqual([
      ['elevenlabs', 'ready', [0, 1]],
      ['deepinfra', 'ready', [0, 1]],
    ]);
    expect(await page.evaluate(() => window.audioOutputs)).toBe(0);
    await expect.poll(() => page.evaluate(() => window.sectionWorkers)).toEqual({ made: 2, ended: 2 });
  });

  it('Stop ends the run "paused" with a plain status; Continue records only the missing sections', async () => {
    const page = await openMakingPage({ answers: { ask: true } });
    await chooseProvider(page, 'deepinfra', { key: 'di-key', parallel: '1' });
    await fillDraft(page, { text: threeSections });
    fakes.deepinfra.queue('ok', 'slow');
    await make(page);
    await expect.poll(() => fakes.deepinfra.requests.length, { timeout: 30_000 }).toBe(2);
    // Leaving the page is questioned only while the run goes on.
    const leavingQuestioned = () =>
      page.evaluate(() => {
        const leaving = new Event('beforeunload', { cancelable: true });
        window.dispatchEvent(leaving);
        return leaving.defaultPrevented;
      });
    expect(await leavingQuestioned()).toBe(true);
    const importDisabled = () => page.evaluate(() => document.getElementById('import').disabled);
    expect(await importDisabled()).toBe(true);
    // Enter in the link field cannot import either, and says why.
    await page.fill('#url', 'https://example.com/article');
    await page.press('#url', 'Enter');
    expect(await statusLine(page)).toEqual({ text: importDuringRunText, error: true });
    await page.click('#generation-action');
    await runEnded(page, 'paused');
    expect(await leavingQuestioned()).toBe(false);
    expect(await importDisabled()).toBe(false);
    let [sarv] = await storedSarvs(page);
    expect(sarv.parts).toHaveLength(3);
    expect(sarv).toMatchObject({ status: 'paused', error: 'Stopped. Completed sections are saved.', sections: [0] });
    expect(await statusLine(page)).toEqual({ text: 'Stopped. Completed sections are saved.', error: false });
    expect(await page.textContent('#generation-stage')).toBe('Stopped. Completed sections are saved.');

    await page.click('#generation-action');
    await runEnded(page, 'ready');
    [sarv] = await storedSarvs(page);
    expect(sarv).toMatchObject({ status: 'ready', error: '', completed: 3, savedCount: 3, sections: [0, 1, 2] });
    expect(fakes.deepinfra.requests.map((r) => r.body.input)).toEqual([sarv.parts[0], sarv.parts[1], sarv.parts[1], sarv.parts[2]]);
    // The cost was agreed to once, when the sarv was made.
    expect(await commandCalls(page, 'ask')).toHaveLength(1);
  });

  it.each([
    ['forgotten', (page) => page.click('#forget-key'), [], 'paused'],
    ['replaced', (page) => page.fill('#api-key', 'di-new'), ['Bearer di-new', 'Bearer di-new'], 'ready'],
  ])('a key %s during the run is never sent again', async (_, change, laterKeys, stage) => {
    const page = await openMakingPage({ answers: { ask: true } });
    await chooseProvider(page, 'deepinfra', { key: 'di-old', parallel: '1' });
    await fillDraft(page, { text: threeSections });
    fakes.deepinfra.queue('held');
    await make(page);
    await expect.poll(() => fakes.deepinfra.requests.length, { timeout: 30_000 }).toBe(1);
    await page.click('#settings-open');
    await change(page);
    // A replaced key is the key once the typing pauses, as it is then stored.
    if (laterKeys.length > 0) await page.waitForFunction(() => window.fakeHost.calls.some((call) => call.name === 'save_key' && call.args.key === 'di-new'));
    fakes.deepinfra.releaseHeld();
    await runEnded(page, stage);
    const [sarv] = await storedSarvs(page);
    expect(fakes.deepinfra.requests.map((request) => request.headers.authorization)).toEqual(['Bearer di-old', ...laterKeys]);
    if (stage === 'paused') expect(sarv).toMatchObject({ status: 'paused', error: 'Enter your provider API key first.', sections: [0] });
  });

  it('a provider failure ends the run "paused" with its message and the earlier sections kept', async () => {
    const page = await openMakingPage({ answers: { ask: true } });
    await chooseProvider(page, 'deepinfra', { key: 'di-key', parallel: '1' });
    await fillDraft(page, { text: threeSections });
    fakes.deepinfra.queue('ok', 429);
    await make(page);
    await runEnded(page, 'paused');
    const message = 'Provider quota or rate limit reached. Check your account, then resume.';
    expect((await storedSarvs(page))[0]).toMatchObject({ status: 'paused', error: message, sections: [0] });
    expect(await statusLine(page)).toEqual({ text: message, error: true });
  });

  it('a storage-full failure on the third section keeps two', async () => {
    const page = await openMakingPage({ answers: { ask: true }, failSectionStore: 3 });
    await chooseProvider(page, 'deepinfra', { key: 'di-key', parallel: '1' });
    await fillDraft(page, { text: threeSections });
    await make(page);
    await runEnded(page, 'paused');
    const message = 'Browser storage is full. Download and remove older listens, then continue.';
    expect((await storedSarvs(page))[0]).toMatchObject({ status: 'paused', error: message, completed: 2, savedCount: 2, sections: [0, 1] });
    expect(await statusLine(page)).toEqual({ text: message, error: true });
  });

  it('a disk that stays full keeps the sarv paused with the storage-full text, and its text out of the composer', async () => {
    const page = await openMakingPage({ answers: { ask: true }, failSectionStore: 3, diskStaysFull: true });
    await chooseProvider(page, 'deepinfra', { key: 'di-key', parallel: '1' });
    await fillDraft(page, { title: 'Filling up', text: threeSections });
    await make(page);
    await runEnded(page, 'paused');
    const message = 'Browser storage is full. Download and remove older listens, then continue.';
    expect(await statusLine(page)).toEqual({ text: message, error: true });
    expect(await draft(page)).toEqual({ title: '', text: '' });
    // The record could not be stored once more: it stays as the run left it, with two sections.
    expect((await storedSarvs(page))[0]).toMatchObject({ title: 'Filling up', sections: [0, 1] });
    await page.evaluate(() => (location.hash = '#library'));
    const card = page.locator('#library > article');
    await expect.poll(() => card.locator('.row').innerText()).toMatch(/66% recorded\s*Continue\s*Listen now/);
    expect(await card.locator('.failure').textContent()).toBe(message);
  });

  it('makes the sarv from the draft the cost question was about, and keeps what was typed while it was open', async () => {
    const page = await openMakingPage();
    await chooseProvider(page, 'deepinfra', { key: 'di-key' });
    await fillDraft(page, { title: 'Asked about', text: twoSections });
    await page.evaluate(() =>
      window.fakeHost.answer('ask', () => {
        for (const [id, typed] of [['title', 'Typed later'], ['text', 'The next article, typed while the question was open.']]) {
          const field = document.getElementById(id);
          field.value = typed;
          field.dispatchEvent(new Event('input', { bubbles: true }));
        }
        return true;
      }),
    );
    await make(page);
    await runEnded(page, 'ready');
    expect((await storedSarvs(page)).map((sarv) => [sarv.title, sarv.text])).toEqual([['Asked about', twoSections]]);
    expect(await draft(page)).toEqual({ title: 'Typed later', text: 'The next article, typed while the question was open.' });
  });

  it('Continue pressed while the cost question is open does nothing, and the sarv asked about is made', async () => {
    await library.seed(seededSarv({ id: 'waiting', title: 'Waiting', provider: 'deepinfra', parts: ['Not now.'], text: 'Not now.', created: 1 }));
    const page = await openMakingPage({ hash: '#new' });
    await chooseProvider(page, 'deepinfra', { key: 'di-key' });
    await fillDraft(page, { title: 'Asked about', text: twoSections });
    await page.evaluate(() =>
      window.fakeHost.answer('ask', async () => {
        [...document.querySelectorAll('#library button')].find((button) => button.textContent === 'Try again').click();
        await new Promise((resolve) => setTimeout(resolve, 50));
        return true;
      }),
    );
    await make(page);
    await runEnded(page, 'ready');
    expect(await statusLine(page)).toEqual({ text: '', error: false });
    const sarvs = await storedSarvs(page);
    expect(sarvs.map((sarv) => [sarv.title, sarv.status, sarv.sections.length])).toEqual([
      ['Asked about', 'ready', 2],
      ['Waiting', 'paused', 0],
    ]);
    expect(fakes.deepinfra.requests.map((request) => request.body.input)).not.toContain('Not now.');
  });

  it("a second page's Make while the first records stores its sarv and gets the lock message", async () => {
    const first = await openMakingPage({ answers: { ask: true } });
    await chooseProvider(first, 'deepinfra', { key: 'di-key', parallel: '1' });
    await fillDraft(first, { title: 'First', text: twoSections });
    fakes.deepinfra.queue('slow');
    await make(first);
    await expect.poll(() => fakes.deepinfra.requests.length, { timeout: 30_000 }).toBe(1);

    const second = await openMakingPage({ answers: { ask: true }, hash: '#new' });
    await chooseProvider(second, 'deepinfra', { key: 'di-key' });
    await fillDraft(second, { title: 'Second', text: twoSections });
    await make(second);
    await expect.poll(() => statusLine(second), { timeout: 30_000 }).toEqual({ text: 'Another tab is generating audio. Finish or stop that listen first.', error: true });
    const sarvs = await storedSarvs(second);
    expect(sarvs.map((s) => [s.title, s.status, s.sections])).toEqual([
      ['Second', 'paused', []],
      ['First', 'generating', []],
    ]);
    expect(fakes.deepinfra.requests).toHaveLength(1);

    await first.click('#generation-action');
    await runEnded(first, 'paused');
  });

  it('a run over a sarv whose sections are all stored ends "ready" at once', async () => {
    const page = await openMakingPage({ answers: { ask: true } });
    await chooseProvider(page, 'deepinfra', { key: 'di-key', parallel: '1' });
    await fillDraft(page, { text: twoSections });
    fakes.deepinfra.queue('ok', 'slow');
    await make(page);
    await expect.poll(() => fakes.deepinfra.requests.length, { timeout: 30_000 }).toBe(2);
    await page.click('#generation-action');
    await runEnded(page, 'paused');
    // Another page recorded the missing section meanwhile.
    await page.evaluate(
      () =>
        new Promise((resolve) => {
          const opening = indexedDB.open('lumaro-reader');
          opening.onsuccess = () => {
            const transaction = opening.result.transaction('chunks', 'readwrite');
            transaction.objectStore('chunks').get(IDBKeyRange.lowerBound(['', 0])).onsuccess = (event) => {
              const { article, blob } = event.target.result;
              transaction.objectStore('chunks').put({ article, index: 1, blob });
            };
            transaction.oncomplete = () => resolve();
          };
        }),
    );
    const before = fakes.deepinfra.requests.length;
    await page.click('#generation-action');
    await runEnded(page, 'ready');
    expect(fakes.deepinfra.requests.length).toBe(before);
    expect((await storedSarvs(page))[0]).toMatchObject({ status: 'ready', completed: 2, sections: [0, 1] });
  });
});

const storedSectionCount = (page) =>
  page.evaluate(
    () =>
      new Promise((resolve) => {
        indexedDB.open('lumaro-reader').onsuccess = (event) => {
          const db = event.target.result;
          db.transaction('chunks').objectStore('chunks').count().onsuccess = (counted) => {
            db.close();
            resolve(counted.target.result);
          };
        };
      }),
  );

describe('Remove of a sarv that is being made', () => {
  it('stops the run that began while the question was open, and nothing of the sarv comes back', async () => {
    const parts = Array.from({ length: 6 }, (_, index) => `Section number ${index + 1} of the removed sarv.`);
    await library.seed(seededSarv({ id: 'going', title: 'Going away', parts, text: parts.join(' ') }));
    const page = await openMakingPage({ hash: '#library' });
    // While the question is open the user continues the same sarv; the answer comes once its run
    // has stored a section and is making the next.
    await page.evaluate(() =>
      window.fakeHost.answer(
        'ask',
        () =>
          new Promise((resolve) => {
            [...document.querySelectorAll('#library button')].find((button) => button.textContent === 'Try again').click();
            const answerOnceRecording = () =>
              document.getElementById('generation-percent').textContent !== '0%' ? resolve(true) : setTimeout(answerOnceRecording, 5);
            answerOnceRecording();
          }),
      ),
    );
    await page.locator('#library .sarv-remove').click();
    // A run that went on after the delete ends by storing its record again: the run is over and
    // the library empty only when the removal stopped it first.
    const leftOver = async () => ({
      running: await page.evaluate(() => document.getElementById('generate').disabled),
      sarvs: (await storedSarvs(page)).length,
      sections: await storedSectionCount(page),
      shelfShown: await page.evaluate(() => !document.getElementById('shelf').hidden),
    });
    await expect.poll(leftOver, { timeout: 60_000 }).toEqual({ running: false, sarvs: 0, sections: 0, shelfShown: false });
    expect(await page.evaluate(() => document.getElementById('generation-panel').hidden)).toBe(true);
    expect(await statusLine(page)).toEqual({ text: '', error: false });
  });
});

describe('messages about what the user can mend', () => {
  it('go once the text, the key or the voice changes; raised with Settings open, they show in Settings', async () => {
    const page = await openMakingPage();
    const inSettings = () => page.evaluate(() => ({ open: document.getElementById('settings').open, text: document.getElementById('settings-message').textContent }));
    await fillDraft(page, { text: 'Too short.' });
    await make(page);
    expect(await statusLine(page)).toEqual({ text: 'Use between 20 and 250,000 characters.', error: true });
    await page.fill('#text', 'Too short, but now mended with enough words.');
    expect(await statusLine(page)).toEqual({ text: '', error: false });

    await chooseProvider(page, 'deepinfra', { key: '  ' });
    await make(page);
    await page.waitForFunction(() => document.getElementById('settings').open);
    expect(await inSettings()).toEqual({ open: true, text: 'Enter your provider API key first.' });
    expect(await page.locator('#settings-message').isVisible()).toBe(true);
    await page.fill('#api-key', 'di-key');
    expect(await statusLine(page)).toEqual({ text: '', error: false });
    expect(await inSettings()).toEqual({ open: true, text: '' });
    await page.click('#settings-done');

    await chooseProvider(page, 'elevenlabs', { key: 'xi-key', voice: 'bad/voice' });
    await make(page);
    await page.waitForFunction(() => document.getElementById('settings').open);
    expect(await inSettings()).toEqual({ open: true, text: 'Enter a valid ElevenLabs voice ID.' });
    await page.fill('#eleven-voice', 'myVoice01');
    expect(await statusLine(page)).toEqual({ text: '', error: false });
    expect(await inSettings()).toEqual({ open: true, text: '' });
  });
});
