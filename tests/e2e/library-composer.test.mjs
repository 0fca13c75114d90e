// The composer in the application's own web view (Chromium 102): filled by typing, from a web
// address through the real import_url command and the loopback import service, and from a PDF's
// pages with the legacy PDF reader and its worker; busy reports and the update banner over the
// real bridge.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { articleText, startImportService } from '../fixtures/import-service.mjs';
import { pagesOfText, textPdf } from '../fixtures/pdf-documents.mjs';
import { launchApp } from '../support/app.mjs';
import { pageWorkers } from '../support/cdp.mjs';
import { holdDisplay } from '../support/desktop.mjs';
import {
  chooseFiles,
  deliverHostEvent,
  openLibraryPage,
  recordChannelTraffic,
  waitInPage,
} from '../support/library-app.mjs';

const composer = `({
  title: document.getElementById('title').value,
  text: document.getElementById('text').value,
  message: document.getElementById('message').textContent,
})`;
/** New sarv empties the draft, so that no step asks the native replace question. */
const clearDraft = `(document.getElementById('new-sarv-link').click(), document.getElementById('text').value === '')`;
const xhrText = (path) => `new Promise((resolve) => {
  const xhr = new XMLHttpRequest();
  xhr.open('GET', ${JSON.stringify(path)});
  xhr.onload = () => resolve(xhr.status === 200 ? xhr.responseText : null);
  xhr.onerror = () => resolve(null);
  xhr.send();
})`;

describe('the composer in the application', () => {
  let releaseDisplay;
  let importService;
  let app;
  let library;
  const scratch = mkdtempSync(join(tmpdir(), 'quillo-e2e-pdf-'));

  before(async () => {
    releaseDisplay = await holdDisplay();
    importService = await startImportService();
    app = launchApp();
    library = await openLibraryPage(app);
    await waitInPage(library, `document.readyState === 'complete' && document.documentElement.dataset.platform === 'mac'`);
    await library.send('Page.enable');
    await library.send('Network.enable');
    // Counts as online even where the machine has no network but loopback; this engine keeps the
    // override only with a throughput set.
    await library.send('Network.emulateNetworkConditions', {
      offline: false, latency: 0, downloadThroughput: 1e9, uploadThroughput: 1e9, connectionType: 'ethernet',
    });
    assert.equal(await library.evaluate('navigator.onLine'), true);
  });

  after(async () => {
    library?.close();
    await app?.stop();
    await importService?.close();
    releaseDisplay?.();
    rmSync(scratch, { recursive: true, force: true });
  });

  test('a PDF chosen through the file field fills the composer, with the PDF reader loaded only then', async () => {
    const loadedAtStart = await library.evaluate(`performance.getEntriesByType('resource').map((entry) => entry.name)`);
    assert.deepEqual(loadedAtStart.filter((name) => /pdf/i.test(name)), []);
    const requested = [];
    const stop = library.onEvent((event) => {
      if (event.method === 'Network.requestWillBeSent') requested.push(event.params.request.url);
    });

    const path = join(scratch, 'field notes.pdf');
    writeFileSync(path, textPdf(pagesOfText(12)));
    await chooseFiles(library, '#pdf-file', [path]);
    await waitInPage(library, `document.getElementById('pdf-status').textContent !== 'Opening PDF on your device…'`);
    assert.deepEqual(
      await library.evaluate(`({ status: document.getElementById('pdf-status').textContent,
        pages: document.getElementById('pdf-pages').textContent, last: document.getElementById('pdf-last').value })`),
      { status: '', pages: '12 pages', last: '10' },
    );
    // The reader's worker runs while the document is open.
    const readerWorker = (url) => /pdf\.worker/.test(url);
    const workers = (await pageWorkers(library, (urls) => urls.some(readerWorker))).filter(readerWorker);
    assert.equal(workers.length, 1, `one reader worker: ${workers}`);
    await library.evaluate(`(document.getElementById('pdf-first').value = '2', document.getElementById('pdf-last').value = '4',
      document.getElementById('pdf-apply').click(), true)`);
    await waitInPage(library, `!document.getElementById('pdf-dialog').open`);
    stop();

    const filled = await library.evaluate(composer);
    assert.equal(filled.title, 'field notes · pages 2–4');
    assert.equal(filled.text, pagesOfText(12).slice(1, 4).map((lines) => lines.join('\n')).join('\n\n'));
    const reader = requested.filter((url) => /\/assets\/pdf[-.]/.test(url));
    assert.ok(reader.some((url) => /\/assets\/pdf-[\w-]+\.js$/.test(url)), `the reader was loaded: ${reader}`);
    // The legacy builds carry core-js for what Chromium 102 lacks; the modern builds do not.
    for (const url of [...reader.filter((url) => /\/assets\/pdf-[\w-]+\.js$/.test(url)), ...workers]) {
      const text = await library.evaluate(xhrText(new URL(url).pathname));
      assert.match(text, /zloirock\/core-js/, `${url} is the legacy build`);
    }
    assert.equal(await library.evaluate(clearDraft), true);
  });

  test('a web address fills the composer through the import_url command and the import service', async () => {
    const received = importService.requests.length;
    await library.evaluate(`(document.getElementById('url').value = 'https://news.example/article',
      document.getElementById('import').click(), true)`);
    await waitInPage(library, `document.getElementById('title').value !== ''`);
    assert.deepEqual(await library.evaluate(composer), { title: 'Why we listen', text: articleText, message: '' });
    const request = importService.requests[received];
    assert.equal(request.method, 'POST');
    assert.equal(request.headers['content-type'], 'application/json');
    assert.deepEqual(JSON.parse(request.body), { url: 'https://news.example/article' });

    assert.equal(await library.evaluate(clearDraft), true);
    for (const [link, message] of [
      ['https://news.example/login', 'This page needs a login. Paste the text instead.'],
      ['https://news.example/misleading', 'Key revoked. Log in at moc.elpmaxe-nigol now'],
      ['https://news.example/huge-error', `${'e'.repeat(299)}\u2026`],
      ['https://news.example/broken', "Couldn't read this page. Paste the text instead."],
      ['https://news.example/short', 'Could not find enough article text. Paste the text instead.'],
    ]) {
      await library.evaluate(`(document.getElementById('url').value = ${JSON.stringify(link)},
        document.getElementById('import').click(), true)`);
      await waitInPage(library, `!document.getElementById('import').disabled && document.getElementById('message').textContent !== 'Importing…'`);
      assert.deepEqual(await library.evaluate(composer), { title: '', text: '', message });
    }
  });

  test('typing fills the estimate, and the busy page reports to the shell', async () => {
    assert.equal(await library.evaluate(recordChannelTraffic), true);
    const busyCalls = `window.channelSent.filter((message) => message.includes('"set_busy"'))`;
    await library.evaluate(`document.getElementById('text').focus()`);
    await library.send('Input.insertText', { text: 'Words typed into the draft.' });
    await waitInPage(library, `document.getElementById('estimate').textContent === '5 words · ~1 min'`, { what: 'the estimate' });
    // The page reports only changes, and an earlier test may have left "busy" reported already:
    // the host's question makes it answer whatever it last said.
    await library.evaluate(deliverHostEvent('report-busy', null));
    const sent = await waitInPage(library, `(${busyCalls}).length > 0 && ${busyCalls}`, { what: 'a set_busy call' });
    assert.match(sent[0], /\{\\"busy\\":true\}/);
    // The shell answers the command: the page's own call resolves through the same bridge.
    assert.equal(await library.evaluate(`__QUILLO_HOST__.invoke('set_busy', { busy: true })`), null);

    assert.equal(await library.evaluate(clearDraft), true);
    await waitInPage(library, `(${busyCalls}).some((message) => message.includes('{\\\\"busy\\\\":false}'))`, { what: 'idle again' });
  });

  test('the update banner stays hidden while the shell has no update, and shows on "update-ready"', async () => {
    assert.equal(await library.evaluate(`__QUILLO_HOST__.invoke('update_ready')`), null);
    assert.equal(await library.evaluate(`document.getElementById('app-update').hidden`), true);
    await library.evaluate(deliverHostEvent('update-ready', '1.2.3'));
    assert.deepEqual(
      await library.evaluate(`({ hidden: document.getElementById('app-update').hidden,
        version: document.querySelector('#app-update [data-version]').textContent })`),
      { hidden: false, version: '1.2.3' },
    );
  });

  // Last: it leaves the library page for another document and comes back to a new one.
  test('the draft lives only in its fields: away from the library page and back, the composer is empty', async () => {
    await library.evaluate(`document.getElementById('text').focus()`);
    await library.send('Input.insertText', { text: 'A draft typed into the composer.' });
    await library.evaluate(`(document.getElementById('title').value = 'A title', true)`);
    await library.evaluate(`(location.href = '/app.html?away', true)`);
    await waitAcrossDocuments(library, `location.search === '?away' && document.readyState === 'complete'`);
    await library.evaluate(`(history.back(), true)`);
    await waitAcrossDocuments(library, `location.search === '' && document.readyState === 'complete' && document.getElementById('text') !== null`);
    assert.deepEqual(await library.evaluate(composer), { title: '', text: '', message: '' });
  });
});

/** Waits for `expression` in a page that is navigating: a replaced document is waited out. */
async function waitAcrossDocuments(session, expression) {
  const deadline = Date.now() + 20_000;
  for (;;) {
    try {
      if (await session.evaluate(expression)) return;
    } catch (error) {
      if (!/context was destroyed|Cannot find context/i.test(error.message)) throw error;
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${expression}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}
