// The library module as pages load it in Chromium: two pages of one origin
// on the "library" channel, a real full-storage failure, and storage that
// cannot be opened.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startPipelineBrowser } from '../support/pipeline-page.mjs';

let browser;
before(async () => {
  browser = await startPipelineBrowser();
});
after(() => browser.close());

/**
 * A page with the library loaded that records every library message it hears,
 * together with what the database held when the message arrived.
 */
async function listeningPage(on = browser) {
  const page = await on.openPage();
  await page.evaluate(async () => {
    const library = await import('/web/pipeline/library/library.js');
    window.library = library;
    window.heard = [];
    library.onLibraryChange(async (event) => {
      const entry = { data: event.data };
      window.heard.push(entry);
      const records = await library.listSarvs();
      entry.records = records.map(({ id, savedCount, position }) => ({ id, savedCount, position }));
      entry.sections = (await library.getSections('a')).map((chunk) => chunk.index);
    });
  });
  return page;
}

const waitForHeard = (page, count) =>
  page.waitForFunction((count) => window.heard.length >= count && window.heard.every((entry) => entry.sections), count);

const record = { id: 'a', title: 'Untitled sarv', text: 'One.', source: '', provider: 'local', voice: 'af_heart', voiceName: 'Heart', parts: ['One.', 'Two.'], completed: 0, duration: 0, position: 0, status: 'paused', created: 1 };

describe('library channel', () => {
  it('tells the other page after each commit, never the page itself, and not for patchSarv', async () => {
    const writer = await listeningPage();
    const reader = await listeningPage();

    await writer.evaluate((record) => window.library.putSarv(record), record);
    await waitForHeard(reader, 1);
    await writer.evaluate(async (record) => {
      const wav = new Blob([new Uint8Array(44 + 4800)], { type: 'audio/wav' });
      await window.library.patchSarv('a', { position: 0.05 });
      await window.library.saveSection(record, 0, wav);
    }, record);
    await waitForHeard(reader, 2);
    await writer.evaluate(() => window.library.deleteSarv('a'));
    await waitForHeard(reader, 3);
    // Messages of one sender arrive in order: a patch announcement would have come before the section's.
    await reader.waitForTimeout(100);

    assert.deepEqual(await reader.evaluate(() => window.heard), [
      { data: 'changed', records: [{ id: 'a', savedCount: undefined, position: 0 }], sections: [] },
      { data: 'changed', records: [{ id: 'a', savedCount: 1, position: 0.05 }], sections: [0] },
      { data: 'changed', records: [], sections: [] },
    ]);
    assert.deepEqual(await writer.evaluate(() => window.heard), []);
  });
});

describe('library failures', () => {
  it('a section that does not fit stores nothing, announces nothing and fails with QuotaExceededError', async () => {
    // Chromium reads the quota when the origin's database is first opened, so
    // this runs in a browser of its own, with the quota lowered before that.
    const small = await startPipelineBrowser();
    try {
      const session = await small.context.newCDPSession(await small.context.newPage());
      await session.send('Storage.overrideQuotaForOrigin', { origin: small.origin, quotaSize: 2_000_000 });
      const writer = await listeningPage(small);
      const reader = await listeningPage(small);
      const result = await writer.evaluate(async (record) => {
        const { library } = window;
        await library.putSarv(record);
        const stored = await library.saveSection(record, 0, new Blob([new Uint8Array(44 + 4800)]));
        const failure = await library
          .saveSection(stored, 1, new Blob([new Uint8Array(5_000_000)]))
          .then(() => 'stored', (error) => error.name);
        return { failure, stored, after: (await library.listSarvs())[0], sections: (await library.getSections('a')).length };
      }, record);
      assert.equal(result.failure, 'QuotaExceededError');
      assert.deepEqual(result.after, result.stored);
      assert.equal(result.sections, 1);
      await reader.waitForTimeout(100);
      assert.equal(await reader.evaluate(() => window.heard.length), 2, 'the put and the first section only');
    } finally {
      await small.close();
    }
  });

  it('every operation fails with the opening error when storage cannot be opened, and nothing goes unhandled', async () => {
    const page = await browser.openPage();
    const result = await page.evaluate(async () => {
      const unhandled = [];
      window.addEventListener('unhandledrejection', (event) => unhandled.push(String(event.reason)));
      const refusal = new DOMException('Storage is switched off.', 'SecurityError');
      IDBFactory.prototype.open = () => {
        throw refusal;
      };
      const library = await import('/web/pipeline/library/library.js');
      await new Promise((resolve) => setTimeout(resolve, 50));
      const attempts = [
        library.listSarvs(),
        library.putSarv({ id: 'a', created: 1 }),
        library.getSections('a'),
        library.saveSection({ id: 'a', created: 1 }, 0, new Blob([new Uint8Array(44)])),
        library.deleteSarv('a'),
        library.patchSarv('a', { position: 1 }),
      ];
      const outcomes = await Promise.all(attempts.map((attempt) => attempt.then(() => 'fulfilled', (error) => error === refusal)));
      return { outcomes, unhandled };
    });
    assert.deepEqual(result, { outcomes: [true, true, true, true, true, true], unhandled: [] });
    assert.deepEqual(page.pageErrors, []);
  });
});
