// The shelf's cards and the player view on the library page's own markup in Chromium, with sarvs
// stored through the library store and real section WAVs played at real speed. The page frame
// around them (views, routing, making) is stood in for by actions that record their calls.
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { startPipelineBrowser } from '../support/pipeline-page.mjs';

let browser;
let opened = [];
beforeAll(async () => {
  browser = await startPipelineBrowser();
});
afterAll(() => browser?.close());
afterEach(async () => {
  for (const page of opened.splice(0)) {
    expect(page.pageErrors).toEqual([]);
    await page.close();
  }
});

/** A fresh page (its own empty library) with the shelf and player set up; `window.calls` records the stand-ins. */
async function shelfPage() {
  const page = await browser.openPage();
  opened.push(page);
  // A string, so that the test runner does not rewrite the page's own dynamic import.
  await page.evaluate(`(async () => {
    await new Promise((resolve) => {
      const removal = indexedDB.deleteDatabase('lumaro-reader');
      removal.onsuccess = removal.onerror = removal.onblocked = resolve;
    });
    await import('/tests/browser/pages/shelf-fixture.js');
    window.calls = (await window.shelf.setUpShelfPage()).calls;
  })()`);
  return page;
}

/** What each card shows, in shelf order. */
const cards = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll('#library > article')].map((card) => {
      const bar = card.querySelector('progress');
      const cassette = card.querySelector('.cassette');
      return {
        title: card.querySelector('h3').textContent,
        active: card.classList.contains('active'),
        cassette: {
          tag: cassette.tagName.toLowerCase(),
          label: cassette.getAttribute('aria-label'),
          colour: cassette.style.getPropertyValue('--sarv-color'),
          imprint: cassette.querySelector('.cassette-imprint').textContent,
        },
        bar: bar && { label: bar.getAttribute('aria-label'), value: Math.round(bar.value * 10) / 10, duration: bar.dataset.duration },
        failure: card.querySelector('.failure')?.textContent ?? null,
        row: [...card.querySelector('.row').children].map((item) => (item.disabled ? `${item.textContent} (disabled)` : item.textContent)),
        actions: [...card.querySelector('.actions').children].map((item) => item.textContent),
      };
    }),
  );

const clickInCard = (page, title, text) =>
  page
    .locator('#library > article', { has: page.locator('h3', { hasText: title }) })
    .getByRole('button', { name: text, exact: true })
    .click();

describe('shelf cards', () => {
  it('show each sarv in its state, newest first, with the fallbacks of a record lacking fields', async () => {
    const page = await shelfPage();
    const shelfWhenEmpty = await page.evaluate(async () => {
      await window.shelf.reload();
      return document.getElementById('shelf').hidden;
    });
    expect(shelfWhenEmpty).toBe(true);

    await page.evaluate(async () => {
      const { storeSarv, library, sarvRecord, reload } = window.shelf;
      await storeSarv({ id: 'abc', title: 'Resumable', status: 'ready', duration: 60, position: 10, created: 9 });
      await storeSarv({ id: 'a', title: 'Barely started', status: 'ready', duration: 150, position: 0.5, created: 8 });
      await storeSarv({ title: 'Near its end', status: 'ready', duration: 89, position: 88.5, created: 7 });
      await storeSarv(
        { title: 'Paused part way', status: 'paused', parts: Array(8).fill('Part.'), error: 'Stopped. Completed sections are saved.', created: 6 },
        [0, 1, 2],
      );
      await storeSarv({ title: 'Nothing yet', status: 'paused', parts: ['One.', 'Two.'], created: 5 });
      // Records of older pages: no duration, no savedCount, no parts, no error.
      const bare = sarvRecord({ title: 'Bare ready', status: 'ready', created: 4 });
      delete bare.duration;
      delete bare.position;
      await library.putSarv(bare);
      const unfinished = sarvRecord({ title: 'Bare unfinished', status: 'generating', completed: 2, created: 3 });
      delete unfinished.parts;
      delete unfinished.error;
      await library.putSarv(unfinished);
      await reload();
    });

    const saveAndRemove = ['Save text', 'Remove'];
    expect(await page.evaluate(() => document.getElementById('shelf').hidden)).toBe(false);
    expect(await cards(page)).toEqual([
      {
        title: 'Resumable',
        active: false,
        cassette: { tag: 'button', label: 'Play Resumable', colour: '#b8654c', imprint: 'QUILLO 1 MIN' },
        bar: { label: 'Listening progress for Resumable', value: 16.7, duration: '60' },
        failure: null,
        row: ['Resume'],
        actions: saveAndRemove,
      },
      {
        title: 'Barely started',
        active: false,
        cassette: { tag: 'button', label: 'Play Barely started', colour: '#607aa5', imprint: 'QUILLO 3 MIN' },
        bar: { label: 'Listening progress for Barely started', value: 0.3, duration: '150' },
        failure: null,
        row: ['Play'],
        actions: saveAndRemove,
      },
      expect.objectContaining({ title: 'Near its end', row: ['Play'], cassette: expect.objectContaining({ imprint: 'QUILLO 1 MIN' }) }),
      {
        title: 'Paused part way',
        active: false,
        cassette: expect.objectContaining({ tag: 'span', label: 'Paused part way — audio not ready', imprint: 'QUILLO IN THE MAKING' }),
        bar: null,
        failure: 'Stopped. Completed sections are saved.',
        row: ['37% recorded', 'Continue', 'Listen now'],
        actions: saveAndRemove,
      },
      expect.objectContaining({ title: 'Nothing yet', failure: null, row: ['0% recorded', 'Try again'] }),
      expect.objectContaining({
        title: 'Bare ready',
        bar: { label: 'Listening progress for Bare ready', value: 0, duration: '1' },
        row: ['Play'],
        cassette: expect.objectContaining({ imprint: 'QUILLO 1 MIN' }),
      }),
      expect.objectContaining({ title: 'Bare unfinished', failure: null, row: ['0% recorded', 'Continue', 'Listen now'] }),
    ]);
  });

  it('while a run goes on: its card records with Stop and no Remove, every other Continue is disabled', async () => {
    const page = await shelfPage();
    await page.evaluate(async () => {
      const { storeSarv, state, reload } = window.shelf;
      const running = await storeSarv({ title: 'Running', status: 'generating', parts: Array(8).fill('Part.'), created: 3 }, [0, 1, 2]);
      await storeSarv({ title: 'Waiting its turn', status: 'paused', parts: ['One.', 'Two.'], created: 2 }, [0]);
      await storeSarv({ title: 'Left by a closed page', status: 'generating', parts: ['One.', 'Two.'], created: 1 });
      state.isGenerating = true;
      state.generatingId = running.id;
      await reload();
    });
    expect(await cards(page)).toEqual([
      expect.objectContaining({
        title: 'Running',
        bar: { label: 'Narration progress', value: 37.5, duration: undefined },
        row: ['Recording…', 'Stop', 'Listen now'],
        actions: ['Save text'],
      }),
      expect.objectContaining({ title: 'Waiting its turn', row: ['50% recorded', 'Continue (disabled)', 'Listen now'], actions: ['Save text', 'Remove'] }),
      expect.objectContaining({ title: 'Left by a closed page', row: ['0% recorded', 'Try again (disabled)'] }),
    ]);

    await clickInCard(page, 'Running', 'Stop');
    await page.evaluate(() => {
      window.shelf.state.isGenerating = false;
      window.shelf.state.generatingId = null;
      window.shelf.actions.renderLibrary();
    });
    await clickInCard(page, 'Waiting its turn', 'Continue');
    const runCalls = await page.evaluate(() =>
      window.calls.filter((call) => call.name !== 'reloadLibrary').map((call) => [call.name, call.args[0]?.title ?? null]),
    );
    expect(runCalls).toEqual([
      ['stopGeneration', null],
      ['continueSarv', 'Waiting its turn'],
    ]);
  });

  it('Save text saves the sarv’s text under a safe name', async () => {
    const page = await shelfPage();
    await page.evaluate(async () => {
      await window.shelf.storeSarv({ title: 'Cats/Dogs: a “study”?', text: 'Cats and dogs, compared.\nAt length.', status: 'paused' });
      await window.shelf.reload();
    });
    const [download] = await Promise.all([page.waitForEvent('download'), clickInCard(page, 'Cats/Dogs', 'Save text')]);
    expect(download.suggestedFilename()).toBe('CatsDogs a study.txt');
    const chunks = [];
    for await (const chunk of await download.createReadStream()) chunks.push(chunk);
    expect(Buffer.concat(chunks).toString('utf8')).toBe('Cats and dogs, compared.\nAt length.');
  });

  it('Remove asks first; removing the open sarv while it plays closes the player, the reader and the media session', async () => {
    const page = await shelfPage();
    await page.evaluate(async () => {
      const { storeSarv, reload, page: objects, until } = window.shelf;
      await storeSarv({ title: 'Keep me', status: 'ready', created: 1 }, [0]);
      const open = await storeSarv({ title: 'Playing now', status: 'ready', created: 2 }, [0, 1, 2, 3], 5);
      await reload();
      await window.shelf.actions.playSarv(open);
      await until(() => !objects.audio.paused && objects.audio.currentTime > 0, 'playback');
    });
    const questions = [];
    let answer = false;
    page.on('dialog', (dialog) => {
      questions.push(dialog.message());
      return answer ? dialog.accept() : dialog.dismiss();
    });

    await clickInCard(page, 'Playing now', 'Remove');
    await page.waitForTimeout(100);
    const declined = await page.evaluate(async () => ({
      stored: (await window.shelf.library.listSarvs()).length,
      playing: !window.shelf.page.audio.paused,
    }));
    expect(declined).toEqual({ stored: 2, playing: true });

    answer = true;
    await page.evaluate(() => window.calls.splice(0));
    await clickInCard(page, 'Playing now', 'Remove');
    await page.waitForFunction(() => document.querySelectorAll('#library > article').length === 1);
    const removed = await page.evaluate(async () => {
      const { audio } = window.shelf.page;
      return {
        paused: audio.paused,
        source: audio.getAttribute('src'),
        panelHidden: document.getElementById('player-panel').hidden,
        openRecord: window.shelf.state.openRecord,
        downloadUrl: window.shelf.state.downloadUrl,
        stored: (await window.shelf.library.listSarvs()).map((record) => record.title),
        sections: (await window.shelf.library.getSections(window.shelf.state.librarySarvs[0].id)).length,
        calls: window.calls.map((call) => [call.name, call.args[0] ?? null]),
      };
    });
    expect(questions).toEqual(['Remove “Playing now” and its audio from this browser?', 'Remove “Playing now” and its audio from this browser?']);
    expect(removed).toEqual({
      paused: true,
      source: null,
      panelHidden: true,
      openRecord: null,
      downloadUrl: null,
      stored: ['Keep me'],
      sections: 1,
      calls: [
        ['setMediaMetadata', null],
        ['reader.clear', null],
        ['generationPanel.remove', expect.any(String)],
        ['dropFromLibrary', expect.any(String)],
      ],
    });
  });

  it('a delete that fails leaves the card until the next reload, and nothing escapes the click', async () => {
    const page = await shelfPage();
    await page.evaluate(async () => {
      await window.shelf.storeSarv({ title: 'Stubborn', status: 'paused' });
      await window.shelf.reload();
      // Storage that refuses every write from now on.
      IDBObjectStore.prototype.delete = () => {
        throw new DOMException('The disk is full.', 'QuotaExceededError');
      };
    });
    page.on('dialog', (dialog) => dialog.accept());
    const reloads = () => page.evaluate(() => window.calls.filter((call) => call.name === 'reloadLibrary').length);
    const reloadsBefore = await reloads();
    const failures = [];
    page.on('console', (message) => message.type() === 'error' && failures.push(message.text()));
    await clickInCard(page, 'Stubborn', 'Remove');
    await expect.poll(() => failures.length).toBe(1);
    expect(await page.locator('#library > article h3').allTextContents()).toEqual(['Stubborn']);
    expect(await reloads()).toBe(reloadsBefore);
  });
});

describe('player view', () => {
  it('opens a sarv at its stored position and plays it, with its deck, reader text, media name and the joined WAV to download', async () => {
    const page = await shelfPage();
    const opened = await page.evaluate(async () => {
      const { storeSarv, reload, actions, state, page: objects, until, library } = window.shelf;
      const sarv = await storeSarv({ title: 'Night: the “long” read', status: 'ready', parts: ['A.', 'B.', 'C.'], created: 1 }, [0, 1, 2], 5);
      await library.patchSarv(sarv.id, { position: 1.5 });
      await reload();
      await actions.playSarv(state.librarySarvs[0]);
      await until(() => !objects.audio.paused && objects.audio.currentTime > 1.5, 'playback from the stored position');
      const link = document.getElementById('download');
      await until(() => link.getAttribute('href'), 'the download link');
      const joined = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
      const stored = await library.getSections(sarv.id);
      const samples = new Blob(stored.map((chunk) => chunk.blob.slice(44)));
      const digest = async (bytes) => [...new Uint8Array(await crypto.subtle.digest('SHA-256', bytes))].join();
      return {
        duration: objects.audio.duration,
        panelHidden: document.getElementById('player-panel').hidden,
        title: document.getElementById('playing-title').textContent,
        deck: document.querySelector('#deck-sarv .cassette').getAttribute('aria-label'),
        linkHidden: link.hidden,
        linkName: link.download,
        joinedHeader: [...joined.slice(0, 4)].map((byte) => String.fromCharCode(byte)).join(''),
        joinedDataSize: new DataView(joined.buffer).getUint32(40, true),
        joinedData: (await digest(joined.slice(44))) === (await digest(await samples.arrayBuffer())),
        activeCard: document.querySelector('#library > article.active h3').textContent,
        calls: window.calls.filter((call) => call.name !== 'reloadLibrary').map((call) => [call.name, ...call.args]),
      };
    });
    expect(opened).toEqual({
      duration: expect.closeTo(15, 1),
      panelHidden: false,
      title: 'Night: the “long” read',
      deck: expect.stringMatching(/^(Pause|Play) Night: the “long” read$/),
      linkHidden: false,
      linkName: 'Night the long read.wav',
      joinedHeader: 'RIFF',
      joinedDataSize: 15 * 48000,
      joinedData: true,
      activeCard: 'Night: the “long” read',
      calls: [
        ['reader.set', expect.any(String), [0, 1, 2]],
        ['setMediaMetadata', 'Night: the “long” read'],
        ['navigateTo', 'player'],
      ],
    });
  });

  it('an open sets the audio source before the reader lays out its text, and a damaged sarv still gives the reader its text', async () => {
    const page = await shelfPage();
    const result = await page.evaluate(async () => {
      const { storeSarv, reload, actions, state, page: objects, library } = window.shelf;
      const good = await storeSarv({ title: 'Good', status: 'ready', created: 2 }, [0, 1], 0.5);
      let damaged = await storeSarv({ title: 'Damaged', status: 'ready', parts: ['A.'], created: 1 });
      damaged = await library.saveSection(damaged, 0, new Blob(['<html>not audio</html>']));
      await library.putSarv({ ...damaged, status: 'ready' });
      await reload();
      const sourcesWhenSet = [];
      const stand = objects.readerView.set;
      objects.readerView.set = (sarv, chunks) => {
        const source = objects.audio.getAttribute('src');
        sourcesWhenSet.push([sarv.title, chunks.map((chunk) => chunk.index), source === sourceBefore ? 'the previous source' : source?.slice(0, 5)]);
        stand(sarv, chunks);
      };
      let sourceBefore = objects.audio.getAttribute('src');
      await actions.openSarv(good, { autoplay: false });
      sourceBefore = objects.audio.getAttribute('src');
      await actions.openSarv(state.librarySarvs.find((record) => record.title === 'Damaged'));
      return sourcesWhenSet;
    });
    expect(result).toEqual([
      ['Good', [0, 1], 'blob:'],
      ['Damaged', [0], 'the previous source'],
    ]);
  });

  it('an open lays out the reader’s text and shows the player view once the audio plays, or once it is loaded when not played', async () => {
    const page = await shelfPage();
    const seen = await page.evaluate(async () => {
      const { storeSarv, reload, actions, state, page: objects } = window.shelf;
      await storeSarv({ title: 'Played', status: 'ready', parts: ['A.', 'B.'], created: 1 }, [0, 1], 0.5);
      await storeSarv({ title: 'Shown', status: 'ready', parts: ['A.'], created: 2 }, [0], 0.5);
      await reload();
      const { audio } = objects;
      const audioState = () => (audio.readyState < 1 ? 'loading' : audio.paused || audio.readyState < 3 ? 'loaded' : 'playing');
      const order = [];
      const { set } = objects.readerView;
      const { navigateTo } = actions;
      objects.readerView.set = (sarv, ...rest) => (order.push([sarv.title, 'reader', audioState()]), set(sarv, ...rest));
      actions.navigateTo = (view) => (order.push([state.openRecord.title, 'navigate', audioState()]), navigateTo(view));
      try {
        await actions.openSarv(state.librarySarvs.find((sarv) => sarv.title === 'Played'));
        await actions.openSarv(state.librarySarvs.find((sarv) => sarv.title === 'Shown'), { autoplay: false });
      } finally {
        Object.assign(objects.readerView, { set });
        actions.navigateTo = navigateTo;
      }
      return order;
    });
    expect(seen).toEqual([
      ['Played', 'reader', 'playing'],
      ['Played', 'navigate', 'playing'],
      ['Shown', 'reader', 'loaded'],
      ['Shown', 'navigate', 'loaded'],
    ]);
  });

  it('an open that plays leaves the reader and the player view until the element has fired "playing"', async () => {
    const page = await shelfPage();
    const seen = await page.evaluate(async () => {
      const { storeSarv, reload, actions, state, page: objects } = window.shelf;
      await storeSarv({ title: 'Played', status: 'ready', parts: ['A.', 'B.'], created: 1 }, [0, 1], 0.5);
      await reload();
      const { audio } = objects;
      let playingFired = false;
      audio.addEventListener('playing', () => (playingFired = true));
      const order = [];
      const { set } = objects.readerView;
      const { navigateTo } = actions;
      objects.readerView.set = (...args) => (order.push(['reader', playingFired]), set(...args));
      actions.navigateTo = (view) => (order.push(['navigate', playingFired]), navigateTo(view));
      try {
        await actions.openSarv(state.librarySarvs.find((sarv) => sarv.title === 'Played'));
      } finally {
        Object.assign(objects.readerView, { set });
        actions.navigateTo = navigateTo;
      }
      return order;
    });
    expect(seen).toEqual([
      ['reader', true],
      ['navigate', true],
    ]);
  });

  it('opening another sarv sets its source while the previous sarv’s position waits to be written, and the position is written after', async () => {
    const page = await shelfPage();
    const result = await page.evaluate(async () => {
      const { storeSarv, reload, actions, page: objects, until, library } = window.shelf;
      const first = await storeSarv({ title: 'First', status: 'ready', created: 1 }, [0, 1], 1);
      const second = await storeSarv({ title: 'Second', status: 'ready', created: 2 }, [0], 0.5);
      await reload();
      await actions.openSarv(first, { autoplay: false });
      await until(() => objects.audio.readyState >= 1, 'the first sarv’s metadata');
      objects.audio.currentTime = 1.25;
      await until(() => !objects.audio.seeking && Math.abs(objects.audio.currentTime - 1.25) < 0.01, 'the seek');
      const firstSource = objects.audio.getAttribute('src');
      // A reading of the records kept open by another connection: every write to them waits
      // behind it, while other readings go ahead.
      let released = false;
      const connection = await new Promise((resolve, reject) => {
        const request = indexedDB.open('lumaro-reader');
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
      const records = connection.transaction('articles').objectStore('articles');
      const keepReading = () => {
        records.get(first.id).onsuccess = () => released || keepReading();
      };
      keepReading();
      const opening = actions.openSarv(second, { autoplay: false });
      let source;
      try {
        await until(() => objects.audio.getAttribute('src') !== firstSource, 'the second sarv’s source');
        source = objects.audio.getAttribute('src').slice(0, 5);
      } finally {
        released = true;
      }
      await opening;
      connection.close();
      // Read after the write that waited: reads never overtake an earlier write.
      return { source, position: (await library.getSarv(first.id)).position };
    });
    expect(result).toEqual({ source: 'blob:', position: expect.closeTo(1.25, 2) });
  });

  it('an open from the shelf at a position the page knows loads and shows its player while a write holds the records, reading the whole record for the reader once the audio is under way; an unknown position waits for the record', async () => {
    const page = await shelfPage();
    const result = await page.evaluate(async () => {
      const { storeSarv, reload, actions, state, page: objects, until, library, toShelfRecord } = window.shelf;
      const heard = await storeSarv({ title: 'Heard here', status: 'ready', text: 'Heard text.', created: 1 }, [0, 1, 2], 1);
      const stored = await storeSarv({ title: 'Stored only', status: 'ready', text: 'Stored text.', created: 2 }, [0, 1], 1);
      const other = await storeSarv({ title: 'Other', status: 'ready', created: 3 }, [0], 0.5);
      await library.patchSarv(stored.id, { position: 0.75 });
      await reload();
      await actions.openSarv(heard, { autoplay: false });
      await until(() => objects.audio.readyState >= 1, 'the metadata');
      objects.audio.currentTime = 1.25;
      await until(() => !objects.audio.seeking && Math.abs(objects.audio.currentTime - 1.25) < 0.01, 'the seek');
      await actions.openSarv(other, { autoplay: false });
      await until(() => state.positionWaiting === null, 'the left sarv’s position stored');

      // A write kept going by another connection: the page's reads of the records wait behind it.
      const connection = await new Promise((resolve, reject) => {
        const request = indexedDB.open('lumaro-reader');
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
      const holdRecords = () => {
        const hold = { released: false };
        const records = connection.transaction('articles', 'readwrite').objectStore('articles');
        const keepWriting = () => {
          records.get(other.id).onsuccess = () => hold.released || keepWriting();
        };
        keepWriting();
        return hold;
      };
      const opened = async (record, { held }) => {
        const sourceBefore = objects.audio.getAttribute('src');
        const hold = held ? holdRecords() : { released: true };
        // How far the audio was when the page asked for the record.
        let audioAtRead = null;
        const { get } = IDBObjectStore.prototype;
        IDBObjectStore.prototype.get = function (key) {
          if (this.name === 'articles' && key === record.id && this.transaction.mode === 'readonly') {
            audioAtRead ??= objects.audio.getAttribute('src') === sourceBefore ? 'no source' : objects.audio.readyState < 1 ? 'loading' : 'loaded';
          }
          return get.call(this, key);
        };
        const callsBefore = window.calls.length;
        const opening = actions.openSarv(record, { autoplay: false });
        let shownWhileHeld;
        try {
          const shown = () => objects.audio.getAttribute('src') !== sourceBefore && window.calls.slice(callsBefore).some((call) => call.name === 'navigateTo');
          if (held) await until(shown, `${record.title} loaded and its player view shown`);
          shownWhileHeld = held;
        } catch {
          shownWhileHeld = false;
        } finally {
          hold.released = true;
        }
        await opening;
        IDBObjectStore.prototype.get = get;
        await until(() => objects.audio.readyState >= 1 && !objects.audio.seeking, 'the start');
        return {
          shownWhileHeld,
          audioAtRead,
          start: Math.round(objects.audio.currentTime * 100) / 100,
          openText: state.openRecord.text,
          reader: window.calls.filter((call) => call.name === 'reader.set').at(-1).args[0] === record.id,
        };
      };
      const fromShelf = await opened(toShelfRecord(heard), { held: true });
      // As a snapshot of an earlier start shows it: a stale position that the page has not read.
      state.knownPositions.delete(stored.id);
      const fromSnapshot = await opened({ ...toShelfRecord(stored), position: 0 }, { held: false });
      connection.close();
      return { fromShelf, fromSnapshot };
    });
    expect(result.fromShelf).toEqual({ shownWhileHeld: true, audioAtRead: 'loaded', start: 1.25, openText: 'Heard text.', reader: true });
    expect(result.fromSnapshot).toEqual({ shownWhileHeld: false, audioAtRead: 'no source', start: 0.75, openText: 'Stored text.', reader: true });
  });

  it('the previous sarv’s position is stored once the next sarv plays, not before its source is set', async () => {
    const page = await shelfPage();
    const result = await page.evaluate(async () => {
      const { playingFirstOfTwo, actions, state, page: objects, until, library } = window.shelf;
      const { first, second } = await playingFirstOfTwo();
      // What the library holds at the very moment the next source is set: a read begun then sees
      // every write begun before it and none begun after, however fast the engine starts the audio.
      const connection = await new Promise((resolve, reject) => {
        const request = indexedDB.open('lumaro-reader');
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
      let storedWhenSourceSet;
      const source = Object.getOwnPropertyDescriptor(HTMLMediaElement.prototype, 'src');
      Object.defineProperty(objects.audio, 'src', {
        configurable: true,
        get() {
          return source.get.call(this);
        },
        set(value) {
          storedWhenSourceSet ??= new Promise((resolve, reject) => {
            const read = connection.transaction('articles').objectStore('articles').get(first.id);
            read.onsuccess = () => resolve(read.result.position);
            read.onerror = () => reject(read.error);
          });
          source.set.call(this, value);
        },
      });
      const opening = actions.openSarv(second);
      const leftAt = state.openRecord.position;
      await opening;
      delete objects.audio.src;
      connection.close();
      const playing = !objects.audio.paused;
      let stored = await storedWhenSourceSet;
      for (let tries = 0; tries < 100 && stored !== leftAt; tries++) {
        await new Promise((resolve) => setTimeout(resolve, 20));
        stored = (await library.getSarv(first.id)).position;
      }
      return { leftAt, storedWhenSourceSet: await storedWhenSourceSet, playing, stored };
    });
    expect(result.leftAt).toBeGreaterThan(0.5);
    expect(result.storedWhenSourceSet).toBeLessThan(result.leftAt);
    expect(result).toMatchObject({ playing: true, stored: result.leftAt });
  });

  it('a page left while the next sarv is still starting stores the previous sarv’s position at once', async () => {
    const page = await shelfPage();
    const result = await page.evaluate(async () => {
      const { playingFirstOfTwo, actions, state, page: objects, until, library } = window.shelf;
      const { first, second } = await playingFirstOfTwo();
      objects.audio.pause();
      objects.audio.currentTime = 1.75;
      await until(() => !objects.audio.seeking, 'the seek');
      // Written over the seek's own save, so that only the open's take can store 1.75 again.
      await new Promise((resolve) => setTimeout(resolve, 100));
      await library.patchSarv(first.id, { position: 0.25 });
      // Holds the next sarv's start (its metadata never reaches the player), so that the previous
      // sarv's position still waits to be written when the page goes, however late this looks.
      objects.audio.addEventListener('loadedmetadata', (event) => event.stopImmediatePropagation(), true);
      void actions.openSarv(second);
      const leftAt = state.openRecord.position;
      await until(() => state.openRecord.id === second.id, 'the second sarv open');
      const waiting = state.positionWaiting?.id === first.id;
      window.dispatchEvent(new PageTransitionEvent('pagehide'));
      // Read after the write the page's leaving asked for: reads never overtake an earlier write.
      const stored = (await library.getSarv(first.id)).position;
      return { leftAt, stored, waiting };
    });
    expect(result).toEqual({ leftAt: expect.closeTo(1.75, 2), stored: result.leftAt, waiting: true });
  });

  it('of two opens in quick succession, the second wins: its deck, reader text, download and audio', async () => {
    const page = await shelfPage();
    const result = await page.evaluate(async () => {
      const { storeSarv, reload, actions, state, page: objects, until } = window.shelf;
      const first = await storeSarv({ title: 'First', status: 'ready', created: 1 }, [0, 1, 2, 3], 0.5);
      const second = await storeSarv({ title: 'Second', status: 'ready', created: 2 }, [0], 0.5);
      await reload();
      await Promise.all([actions.openSarv(first), actions.openSarv(second)]);
      await until(() => !objects.audio.paused, 'playback');
      await until(() => document.getElementById('download').getAttribute('href'), 'the download link');
      return {
        open: state.openRecord.title,
        title: document.getElementById('playing-title').textContent,
        deck: document.querySelector('#deck-sarv .cassette').getAttribute('aria-label'),
        download: document.getElementById('download').download,
        duration: objects.audio.duration,
        readerSets: window.calls.filter((call) => call.name === 'reader.set').map((call) => call.args[0]),
        secondId: second.id,
      };
    });
    expect(result).toEqual({
      open: 'Second',
      title: 'Second',
      deck: expect.stringMatching(/ Second$/),
      download: 'Second.wav',
      duration: expect.closeTo(0.5, 1),
      readerSets: [result.secondId],
      secondId: expect.any(String),
    });
  });

  it('a long sarv starts from its first sections, then gets all of them: reader, download, and playback past the first load', async () => {
    const page = await shelfPage();
    const result = await page.evaluate(async () => {
      const { storeSarv, reload, actions, state, page: objects, until } = window.shelf;
      const indices = Array.from({ length: 40 }, (_, index) => index);
      const sarv = await storeSarv({ title: 'Long', status: 'ready', parts: indices.map(() => 'Part.'), created: 1 }, indices, 1);
      await reload();
      await actions.playSarv(state.librarySarvs[0]);
      await until(() => !objects.audio.paused, 'playback');
      const firstDuration = objects.audio.duration;
      const link = document.getElementById('download');
      await until(() => link.getAttribute('href') && !link.hidden, 'the download link');
      const joined = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
      objects.audio.currentTime = firstDuration - 0.3;
      await until(() => objects.audio.currentTime > firstDuration + 0.2 && !objects.audio.paused, 'playback past the first load');
      return {
        firstDuration,
        duration: objects.audio.duration,
        downloadSamples: new DataView(joined.buffer).getUint32(40, true),
        readerSections: window.calls.filter((call) => call.name.startsWith('reader.')).map((call) => call.args.at(-1).length),
        openBlobs: state.openBlobs.length,
        status: document.getElementById('playback-status').textContent,
        id: sarv.id,
      };
    });
    expect(result.firstDuration).toBeLessThan(40);
    expect(result).toMatchObject({ duration: expect.closeTo(40, 1), downloadSamples: 40 * 48000, openBlobs: 40, status: '' });
    expect(result.readerSections.at(-1)).toBe(40);
  });

  it('a ready sarv of few long sections shows its whole length from the first frame, though its first load holds only part of it', async () => {
    const page = await shelfPage();
    const result = await page.evaluate(async () => {
      const { storeSarv, reload, actions, state, page: objects, until } = window.shelf;
      const indices = Array.from({ length: 8 }, (_, index) => index);
      await storeSarv({ title: 'Short', status: 'ready', parts: indices.map(() => 'Part.'), created: 1 }, indices, 10);
      await reload();
      await actions.playSarv(state.librarySarvs[0]);
      await until(() => Number.isFinite(objects.audio.duration), 'the first load');
      return {
        element: objects.audio.duration,
        shown: document.getElementById('duration').textContent,
        seekMax: Number(document.getElementById('seek').max),
      };
    });
    // The element holds the sections that reach 30 s past the start; the player shows all 80 s.
    expect(result.element).toBeLessThan(80);
    expect(result).toMatchObject({ shown: '1:20', seekMax: expect.closeTo(80, 1) });
  });

  it('a new open ends the reading of the previous long sarv’s later sections at once, and revokes every address of it', async () => {
    const page = await shelfPage();
    const result = await page.evaluate(async () => {
      const { storeSarv, reload, actions, state, until, watchWorkers } = window.shelf;
      const indices = Array.from({ length: 40 }, (_, index) => index);
      const long = await storeSarv({ title: 'Long', status: 'ready', parts: indices.map(() => 'Part.'), created: 1 }, indices, 1);
      const short = await storeSarv({ title: 'Short', status: 'ready', created: 2 }, [0], 0.5);
      await reload();
      const created = [];
      const revoked = new Set();
      const { createObjectURL, revokeObjectURL } = URL;
      URL.createObjectURL = (blob) => {
        const url = createObjectURL.call(URL, blob);
        created.push(url);
        return url;
      };
      URL.revokeObjectURL = (url) => (revoked.add(url), revokeObjectURL.call(URL, url));
      const { workers: readings, restore } = watchWorkers({ held: true });
      try {
        await actions.openSarv(long);
        await until(() => readings.length === 1, 'the reading of the later sections');
        const endedWhileOpen = readings[0].ended;
        const ofLong = [...created];
        const opening = actions.openSarv(short);
        const endedAtTheOpen = readings[0].ended;
        await opening;
        await until(() => state.downloadUrl, 'the short sarv’s download');
        return { endedWhileOpen, endedAtTheOpen, readings: readings.length, kept: ofLong.filter((url) => !revoked.has(url)) };
      } finally {
        Object.assign(URL, { createObjectURL, revokeObjectURL });
        restore();
      }
    });
    expect(result).toEqual({ endedWhileOpen: false, endedAtTheOpen: true, readings: 1, kept: [] });
  });

  // Past its middle, a finished sarv's stored length less its last sections' tells where they
  // start: only those are read on the page, and what comes before plays as silence.
  // Sections of a quarter second, the first 32 of `firstSeconds` each.
  it.each([
    { case: 'before its middle', position: 10, firstSeconds: 0.25, sectionThere: 40, lastReads: 0 },
    { case: 'past its middle', position: 40, firstSeconds: 0.25, sectionThere: 160, lastReads: 1 },
    { case: 'past its middle, its first sections longer than the rest', position: 60, firstSeconds: 1, sectionThere: 144, lastReads: 3 },
  ])('a long sarv resumed $case reads on the page only the sections that reach past its position, plays the section there, and a worker, ended once it answers, reads the rest', async ({ position, firstSeconds, sectionThere, lastReads }) => {
    const page = await shelfPage();
    const result = await page.evaluate(async ([position, firstSeconds, sectionThere]) => {
      const { storeSarv, reload, actions, state, page: objects, library, until, watchWorkers, sectionWav } = window.shelf;
      const indices = Array.from({ length: 200 }, (_, index) => index);
      let sarv = await storeSarv({ title: 'Long', status: 'ready', parts: indices.map(() => 'Part.'), created: 1 }, indices.slice(0, 32), firstSeconds);
      for (const index of indices.slice(32)) sarv = await library.saveSection(sarv, index, sectionWav(0.25, index));
      // Past what the first 32 quarter-second sections reach with the player's lead.
      await library.patchSarv(sarv.id, { position });
      await reload();
      const pageReads = [];
      const { getAll } = IDBObjectStore.prototype;
      IDBObjectStore.prototype.getAll = function (...args) {
        if (this.name === 'chunks') pageReads.push({ from: args[0].lower[1], count: args[1] ?? 'all' });
        return getAll.apply(this, args);
      };
      const { workers: readings, restore } = watchWorkers();
      try {
        await actions.playSarv(state.librarySarvs[0]);
        await until(() => !objects.audio.paused && objects.audio.currentTime >= position, 'playback from the stored position');
        const readsToPlay = [...pageReads];
        // The section playing there is the one stored for that place.
        const source = new Uint8Array(await (await fetch(objects.audio.src)).arrayBuffer());
        const [stored] = await library.getSections(sarv.id, 1, sectionThere);
        const expected = new Uint8Array(await stored.blob.arrayBuffer()).subarray(44, 44 + 4800);
        const at = 44 + position * 48000;
        const heard = source.subarray(at, at + 4800);
        const link = document.getElementById('download');
        await until(() => link.getAttribute('href') && !link.hidden, 'the download link');
        const joined = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
        return {
          pageReads: readsToPlay,
          sameSamples: heard.length === expected.length && heard.every((byte, index) => byte === expected[index]),
          lengthShown: objects.player.duration,
          readingsEnded: readings.map((reading) => reading.ended),
          downloadSamples: new DataView(joined.buffer).getUint32(40, true),
          readerSections: window.calls.filter((call) => call.name.startsWith('reader.')).at(-1).args.at(-1).length,
          status: document.getElementById('playback-status').textContent,
        };
      } finally {
        IDBObjectStore.prototype.getAll = getAll;
        restore();
      }
    }, [position, firstSeconds, sectionThere]);
    expect(result.pageReads[0]).toEqual({ from: 0, count: 32 });
    const later = result.pageReads.slice(1);
    if (lastReads === 0) {
      expect(later.length).toBeGreaterThan(0);
      expect(later.every(({ from, count }) => from === 0 && count < 200)).toBe(true);
    } else {
      // Read from the end back, each read just before the one after it, to the section there.
      expect(later).toHaveLength(lastReads);
      const reached = later.reduce((end, { from, count }) => (from + count === end ? from : NaN), 200);
      expect(reached).toBeGreaterThan(32);
      expect(reached).toBeLessThanOrEqual(sectionThere);
    }
    expect(result).toMatchObject({
      sameSamples: true,
      lengthShown: 32 * firstSeconds + 42,
      readingsEnded: [true],
      downloadSamples: 32 * firstSeconds * 48000 + 168 * 12000,
      readerSections: 200,
      status: '',
    });
  });

  it('a seek right after an open from the shelf plays first: the reader’s text and the read of the later sections wait for its sound', async () => {
    const page = await shelfPage();
    const result = await page.evaluate(async () => {
      const { storeSarv, reload, actions, page: objects, until, watchWorkers, toShelfRecord } = window.shelf;
      const indices = Array.from({ length: 200 }, (_, index) => index);
      const sarv = await storeSarv({ title: 'Long', status: 'ready', parts: indices.map(() => 'Part.'), created: 1 }, indices, 0.25);
      await reload();
      // Where the element is when the reader gets its text and when the rest's read starts.
      const at = [];
      const { workers, restore } = watchWorkers();
      const { Worker } = window;
      window.Worker = class extends Worker {
        constructor(...args) {
          super(...args);
          at.push(['rest read', objects.audio.currentTime]);
        }
      };
      const push = window.calls.push.bind(window.calls);
      window.calls.push = (call) => (call.name === 'reader.set' && at.push(['reader set', objects.audio.currentTime]), push(call));
      // The seek as the open starts to play, before any of the open's later work.
      objects.audio.addEventListener('playing', () => objects.player.seek(45), { once: true });
      try {
        // As the shelf gives it: the reader's text comes from the whole record, read after the sound.
        await actions.playSarv(toShelfRecord(sarv));
        await until(() => workers.length > 0 && at.length === 2, 'the reader and the rest');
        console.log(JSON.stringify(at));
        return at.map(([what, time]) => [what, time > 45 && time < 46]);
      } finally {
        restore();
      }
    });
    expect(result).toEqual([
      ['reader set', true],
      ['rest read', true],
    ]);
  });

  it('switching sarvs never shows the Download link on the previous sarv’s revoked address', async () => {
    const page = await shelfPage();
    const stale = await page.evaluate(async () => {
      const { storeSarv, reload, actions, until } = window.shelf;
      const first = await storeSarv({ title: 'First', status: 'ready', created: 1 }, [0], 0.5);
      const second = await storeSarv({ title: 'Second', status: 'ready', created: 2 }, [0, 1], 0.5);
      await reload();
      const link = document.getElementById('download');
      await actions.openSarv(first);
      await until(() => link.getAttribute('href'), 'the first download link');

      const revoked = new Set();
      const revoke = URL.revokeObjectURL.bind(URL);
      URL.revokeObjectURL = (url) => (revoked.add(url), revoke(url));
      const found = [];
      const check = (when) => !link.hidden && revoked.has(link.getAttribute('href')) && found.push(when);
      new MutationObserver(() => check('a change of the link')).observe(link, { attributes: true });
      await actions.openSarv(second);
      check('the open');
      await until(() => link.download === 'Second.wav' && !link.hidden, 'the second download link');
      check('the second link');
      return found;
    });
    expect(stale).toEqual([]);
  });

  it('while the sarv is being made, plays on through sections stored during playback and buffers at the end', async () => {
    const page = await shelfPage();
    const steps = await page.evaluate(async () => {
      const { storeSarv, reload, actions, state, page: objects, until, library, sectionWav } = window.shelf;
      const status = () => document.getElementById('playback-status').textContent;
      const download = () => document.getElementById('download').hidden;
      // The first section is long enough that the second is stored well before its end.
      let sarv = await storeSarv({ title: 'In the making', status: 'generating', parts: ['A.', 'B.', 'C.'], created: 1 }, [0], 3);
      state.isGenerating = true;
      state.generatingId = sarv.id;
      await reload();
      await actions.playSarv(sarv);
      await until(() => !objects.audio.paused, 'playback');
      const steps = { playing: { status: status(), download: download(), src: objects.audio.src } };

      sarv = await library.saveSection(sarv, 1, sectionWav(0.5, 1));
      await actions.refreshOpenSarv(sarv);
      steps.refreshed = { src: objects.audio.src, paused: objects.audio.paused };
      await until(() => objects.audio.currentTime > 3.1, 'playback past the first section');
      steps.playedThrough = { duration: objects.audio.duration };
      await until(() => objects.player.waiting, 'the wait at the end');
      steps.waiting = { status: status(), paused: objects.audio.paused };

      state.isGenerating = false;
      state.generatingId = null;
      sarv = await library.saveSection({ ...sarv, status: 'ready' }, 2, sectionWav(0.5, 2));
      // As the run does at its end: the list first, then the player.
      state.librarySarvs = await library.listSarvs();
      await actions.refreshOpenSarv(sarv);
      await until(() => objects.audio.currentTime > 3.6, 'playback of the last section');
      steps.finished = { status: status(), download: download(), name: document.getElementById('download').download };
      steps.readerUpdates = window.calls.filter((call) => call.name === 'reader.update').map((call) => call.args[0]);
      return steps;
    });
    expect(steps.playing).toMatchObject({ status: 'Still recording…', download: true });
    // A section arriving mid-playback does not interrupt it: the source stays until the end.
    expect(steps.refreshed).toEqual({ src: steps.playing.src, paused: false });
    expect(steps.playedThrough.duration).toBeCloseTo(3.5, 1);
    expect(steps.waiting).toEqual({ status: 'Buffering…', paused: true });
    expect(steps.finished).toEqual({ status: '', download: false, name: 'In the making.wav' });
    expect(steps.readerUpdates).toEqual([[0, 1], [0, 1, 2]]);
  });

  it('opens only the contiguous sections; a sarv without its first section is continued instead of opened', async () => {
    const page = await shelfPage();
    const result = await page.evaluate(async () => {
      const { storeSarv, reload, actions, state, page: objects, until } = window.shelf;
      const gappy = await storeSarv({ title: 'Gappy', status: 'paused', parts: ['A.', 'B.', 'C.', 'D.'], created: 2 }, [3, 0, 1], 0.5);
      const headless = await storeSarv({ title: 'Headless', status: 'paused', parts: ['A.', 'B.'], created: 1 }, [1], 0.5);
      await reload();
      await actions.playSarv(gappy);
      await until(() => !objects.audio.paused, 'playback');
      const opened = { duration: objects.audio.duration, blobs: state.openBlobs.length };
      await actions.playSarv(headless);
      await actions.openSarv(headless);
      return {
        opened,
        open: state.openRecord.title,
        calls: window.calls
          .filter((call) => ['reader.set', 'continueSarv'].includes(call.name))
          .map((call) => (call.name === 'reader.set' ? [call.name, call.args[1]] : [call.name, call.args[0].title])),
        status: document.getElementById('playback-status').textContent,
      };
    });
    expect(result).toEqual({
      opened: { duration: expect.closeTo(1, 1), blobs: 2 },
      open: 'Gappy',
      calls: [
        ['reader.set', [0, 1, 3]],
        ['continueSarv', 'Headless'],
      ],
      status: 'Recording paused.',
    });
  });

  it.each([
    ['whose sections are gone', { status: 'ready', completed: 2, duration: 1 }, [], 'missing'],
    ['"ready" without a section', { status: 'ready', completed: 0 }, [], 'missing'],
    ['paused, whose recorded sections are gone', { status: 'paused', completed: 1, duration: 0.5 }, [], 'missing'],
    ['whose audio is text', { status: 'ready' }, ['<html><body>Service unavailable, please retry later.</body></html>'], 'damaged'],
    ['whose audio is a few bytes', { status: 'ready' }, ['RIFF'], 'damaged'],
  ])('a sarv %s opens without audio and says why in the player and the reader, until a playable one opens', async (_, fields, bodies, reason) => {
    const page = await shelfPage();
    const shown = await page.evaluate(
      async ({ fields, bodies }) => {
        const { storeSarv, reload, actions, state, page: objects, library, until } = window.shelf;
        let broken = await storeSarv({ title: 'Broken', parts: ['A.', 'B.'], created: 2, ...fields });
        for (const [index, body] of bodies.entries()) broken = await library.saveSection(broken, index, new Blob([body]));
        // The summary the store works out from what is stored would mend the record; keep its claim.
        await library.putSarv({ ...broken, ...fields });
        const good = await storeSarv({ title: 'Good', status: 'ready', created: 1 }, [0], 0.5);
        await reload();
        const lines = () => ['playback-status', 'reading-buffer-status'].map((id) => {
          const line = document.getElementById(id);
          return { text: line.textContent, error: line.classList.contains('error') };
        });
        await actions.playSarv(state.librarySarvs.find((record) => record.title === 'Broken'));
        const broke = {
          lines: lines(),
          panelHidden: document.getElementById('player-panel').hidden,
          title: document.getElementById('playing-title').textContent,
          source: objects.audio.getAttribute('src'),
          download: document.getElementById('download').hidden,
          composer: document.getElementById('message').textContent,
          calls: window.calls.filter((call) => !['reloadLibrary', 'reader.set'].includes(call.name)).map((call) => [call.name, ...call.args]),
        };
        await actions.playSarv(good);
        await until(() => !objects.audio.paused, 'the playable sarv playing');
        return { broke, after: lines() };
      },
      { fields, bodies },
    );
    const sentence = {
      missing: "This sarv's audio is missing from browser storage. Remove it and make it again.",
      damaged: "This sarv's audio is damaged and can't be played. Remove it and make it again.",
    }[reason];
    expect(shown.broke).toEqual({
      lines: [{ text: sentence, error: true }, { text: sentence, error: true }],
      panelHidden: false,
      title: 'Broken',
      source: null,
      download: true,
      composer: '',
      calls: [['setMediaMetadata', null], ['navigateTo', 'player']],
    });
    expect(shown.after).toEqual([{ text: '', error: false }, { text: '', error: false }]);
  });

  it('an open loads its audio while its first section’s header is read and plays only once that is a WAV’s; other audio is never played and shows as damaged', async () => {
    const page = await shelfPage();
    const seen = await page.evaluate(async () => {
      const { storeSarv, reload, actions, state, page: objects, library, until } = window.shelf;
      await storeSarv({ title: 'Spoken', status: 'ready', parts: ['A.', 'B.'], created: 2 }, [0, 1], 0.5);
      // Not a section WAV: joined behind a WAV header as any section is, its bytes would play as noise.
      let other = await storeSarv({ title: 'Other audio', parts: ['A.'], created: 1 });
      other = await library.saveSection(other, 0, await (await fetch('/tests/fixtures/provider-audio/section.mp3')).blob());
      await library.putSarv({ ...other, status: 'ready' });
      await reload();
      const { audio } = objects;
      // Every read of a section's 12-byte header waits until the test lets it go.
      let releaseHeader = null;
      const { arrayBuffer } = Blob.prototype;
      Blob.prototype.arrayBuffer = function () {
        if (this.size !== 12) return arrayBuffer.call(this);
        return new Promise((resolve) => (releaseHeader = resolve)).then(() => arrayBuffer.call(this));
      };
      let played = 0;
      audio.addEventListener('play', () => played++);
      const lines = () => ['playback-status', 'reading-buffer-status'].map((id) => document.getElementById(id).textContent);
      const open = async (title) => {
        const [sourceBefore, callsBefore, playedBefore] = [audio.getAttribute('src'), window.calls.length, played];
        const opening = actions.openSarv(state.librarySarvs.find((sarv) => sarv.title === title));
        await until(() => releaseHeader && audio.readyState >= 1, `${title}’s metadata while its header is read`);
        const whileRead = { newSource: audio.getAttribute('src') !== sourceBefore, played: played - playedBefore };
        releaseHeader();
        releaseHeader = null;
        await opening;
        return {
          whileRead,
          after: { played: played - playedBefore, paused: audio.paused, source: audio.getAttribute('src')?.slice(0, 5) ?? null, lines: lines() },
          calls: window.calls.slice(callsBefore).filter((call) => call.name !== 'reader.set').map((call) => [call.name, ...call.args]),
        };
      };
      try {
        return { spoken: await open('Spoken'), other: await open('Other audio') };
      } finally {
        Blob.prototype.arrayBuffer = arrayBuffer;
      }
    });
    const damaged = "This sarv's audio is damaged and can't be played. Remove it and make it again.";
    expect(seen).toEqual({
      spoken: {
        whileRead: { newSource: true, played: 0 },
        after: { played: 1, paused: false, source: 'blob:', lines: ['', ''] },
        calls: [['setMediaMetadata', 'Spoken'], ['navigateTo', 'player']],
      },
      other: {
        whileRead: { newSource: true, played: 0 },
        after: { played: 0, paused: true, source: null, lines: [damaged, damaged] },
        calls: [['setMediaMetadata', null], ['navigateTo', 'player']],
      },
    });
  });

  it('the transport plays, pauses, skips and seeks within the audio; pausing stores the position and the speed is kept', async () => {
    const page = await shelfPage();
    await page.evaluate(async () => {
      const { storeSarv, reload, actions, page: objects, until } = window.shelf;
      const sarv = await storeSarv({ title: 'Transport', status: 'ready', created: 1 }, [0, 1, 2, 3], 5);
      await reload();
      await actions.openSarv(sarv, { autoplay: false });
      await until(() => Number.isFinite(objects.audio.duration) && !objects.player.replacing, 'metadata');
    });
    const transport = () =>
      page.evaluate(() => ({
        toggle: document.getElementById('play-toggle').getAttribute('aria-label'),
        seek: document.getElementById('seek').getAttribute('aria-valuetext'),
        time: Math.round(window.shelf.page.audio.currentTime),
      }));
    expect(await transport()).toEqual({ toggle: 'Play', seek: '0:00 of 0:20', time: 0 });

    await page.getByRole('button', { name: 'Forward 15 seconds' }).click();
    await page.getByRole('button', { name: 'Forward 15 seconds' }).click();
    expect(await transport()).toEqual({ toggle: 'Play', seek: '0:20 of 0:20', time: 20 });
    await page.locator('#seek').fill('12');
    await page.getByRole('button', { name: 'Back 15 seconds' }).click();
    expect(await transport()).toEqual({ toggle: 'Play', seek: '0:00 of 0:20', time: 0 });

    await page.locator('#seek').fill('7');
    await page.locator('#play-toggle').click();
    await page.waitForFunction(() => window.shelf.page.audio.currentTime > 7.2);
    expect((await transport()).toggle).toBe('Pause');
    await page.locator('#play-toggle').click();
    await page.locator('#speed').selectOption('1.5');
    const saved = await page.evaluate(async () => {
      const { library, state, page: objects } = window.shelf;
      let stored;
      for (let attempt = 0; attempt < 50 && !(stored?.position > 7); attempt++) {
        await new Promise((resolve) => setTimeout(resolve, 20));
        [stored] = await library.listSarvs();
      }
      return {
        stored: stored.position,
        current: objects.audio.currentTime,
        rate: objects.audio.playbackRate,
        playerRate: objects.player.rate,
        preferencesSaved: window.calls.some((call) => call.name === 'savePreferences'),
        open: state.openRecord.position,
      };
    });
    expect(saved.stored).toBeGreaterThan(7.2);
    expect(saved.stored).toBeCloseTo(saved.current, 2);
    expect(saved).toMatchObject({ rate: 1.5, playerRate: 1.5, preferencesSaved: true, open: saved.stored });
  });
});

describe('shelf redraws', () => {
  it('a change and a Remove draw anew only the cards whose sarv shows something else; a run redraws none', async () => {
    const page = await shelfPage();
    const seen = await page.evaluate(async () => {
      const { storeSarv, library, reload, state } = window.shelf;
      const ids = ['one', 'two', 'three', 'four'];
      for (const [at, id] of ids.entries()) {
        await storeSarv({ id, title: `Sarv ${id}`, status: id === 'four' ? 'paused' : 'ready', duration: 60, created: 10 - at });
      }
      await reload();
      // Each card is tagged with the step it was drawn by; a kept card keeps its tag.
      const tag = (step) => {
        for (const card of document.querySelectorAll('#library > article')) card.dataset.step ??= step;
      };
      const steps = () => [...document.querySelectorAll('#library > article')].map((card) => `${card.dataset.article}:${card.dataset.step}`);
      const titleOf = (id) => document.querySelector(`#library > article[data-article="${id}"] h3`).textContent;
      const result = {};
      tag('start');

      const two = (await library.listSarvs()).find((record) => record.id === 'two');
      await library.putSarv({ ...two, title: 'Renamed' });
      await reload();
      tag('rename');
      result.rename = { steps: steps(), title: titleOf('two') };

      await library.deleteSarv('three');
      await reload();
      tag('remove');
      result.remove = steps();

      // A run elsewhere turns Continue off, in place.
      state.isGenerating = true;
      state.generatingId = 'not-listed';
      window.shelf.actions.renderLibrary();
      tag('run');
      result.run = steps();
      result.continueDisabled = document.querySelector('#library > article[data-article="four"] .row button').disabled;

      // A kept card acts on the latest record given for its sarv.
      state.isGenerating = false;
      state.generatingId = null;
      const latest = (await library.listSarvs()).find((record) => record.id === 'one');
      state.librarySarvs = state.librarySarvs.map((record) => (record.id === 'one' ? { ...latest, text: 'The latest text.' } : record));
      window.shelf.actions.renderLibrary();
      const saved = new Promise((resolve) => {
        const create = URL.createObjectURL;
        URL.createObjectURL = (blob) => {
          blob.text().then(resolve);
          return create.call(URL, blob);
        };
      });
      document.querySelector('#library > article[data-article="one"] .actions button').click();
      result.savedText = await saved;
      result.oneKept = document.querySelector('#library > article[data-article="one"]').dataset.step;
      return result;
    });

    expect(seen.rename).toEqual({ steps: ['one:start', 'two:rename', 'three:start', 'four:start'], title: 'Renamed' });
    expect(seen.remove).toEqual(['one:start', 'two:rename', 'four:start']);
    expect(seen.run).toEqual(['one:start', 'two:rename', 'four:start']);
    expect(seen.continueDisabled).toBe(true);
    expect(seen.savedText).toBe('The latest text.');
    expect(seen.oneKept).toBe('start');
  });

  it('a library larger than one drawing fills in newest first, and a change while it fills lands in its place', async () => {
    const page = await shelfPage();
    const titles = await page.evaluate(async () => {
      const { library, sarvRecord, reload, until, state } = window.shelf;
      const count = 450;
      for (let at = 0; at < count; at += 1) {
        await library.putSarv(sarvRecord({ id: `s${at}`, title: `Sarv ${at}`, status: 'ready', duration: 60, created: at }));
      }
      await reload();
      state.librarySarvs = state.librarySarvs.filter((record) => record.id !== 's300').map((record) => (record.id === 's10' ? { ...record, title: 'Changed while filling' } : record));
      window.shelf.actions.renderLibrary();
      await until(() => document.querySelectorAll('#library > article').length === count - 1, 'every card');
      return [...document.querySelectorAll('#library > article h3')].map((heading) => heading.textContent);
    });
    const expected = [];
    for (let at = 449; at >= 0; at -= 1) if (at !== 300) expected.push(at === 10 ? 'Changed while filling' : `Sarv ${at}`);
    expect(titles).toEqual(expected);
  });
});
