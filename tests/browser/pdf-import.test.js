/**
 * PDF import in the built library page: real PDF files through the file field, the legacy PDF
 * reader and its worker loaded only once a file is chosen, every refusal ending in its message
 * with the composer untouched.
 */
import { closeSync, openSync, ftruncateSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { answerCommand, commandCalls } from '../support/fake-host.mjs';
import { lockedPdf, pagesOfText, textPdf } from '../fixtures/pdf-documents.mjs';
import { useLibraryBrowser } from './library-setup.mjs';

const library = useLibraryBrowser();
const scratch = mkdtempSync(join(tmpdir(), 'quillo-pdf-'));
afterAll(() => rmSync(scratch, { recursive: true, force: true }));

const pdfFile = (name, pages) => ({ name, mimeType: 'application/pdf', buffer: textPdf(pages) });
const pdfStatus = (page) => page.locator('#pdf-status').textContent();
const composer = (page) =>
  page.evaluate(() => ({
    title: document.getElementById('title').value,
    text: document.getElementById('text').value,
    url: document.getElementById('url').value,
    message: document.getElementById('message').textContent,
  }));

/** Chooses a file and waits until the dialog has opened that file or said why not. */
async function choose(page, file) {
  await page.setInputFiles('#pdf-file', file);
  await page.waitForFunction(
    (name) =>
      document.getElementById('pdf-name').textContent === name &&
      document.getElementById('pdf-status').textContent !== 'Opening PDF on your device…',
    typeof file === 'string' ? basename(file) : file.name,
  );
}

async function usePages(page, first, last) {
  await page.fill('#pdf-first', String(first));
  await page.fill('#pdf-last', String(last));
  await page.click('#pdf-apply');
}

describe('opening a PDF', () => {
  it('loads no byte of the PDF reader at start, then its legacy build and worker on the first file', async () => {
    const requested = [];
    const page = await library.openLibrary({ beforeLoad: () => {} });
    page.on('request', (request) => requested.push(new URL(request.url()).pathname));
    await page.waitForLoadState('load');
    const atStart = await page.evaluate(() => performance.getEntriesByType('resource').map((entry) => new URL(entry.name).pathname));
    expect(atStart.filter((path) => /pdf/i.test(path))).toEqual([]);

    await choose(page, pdfFile('four.pdf', pagesOfText(4)));
    expect(requested.some((path) => /\/assets\/pdf-[\w-]+\.js$/.test(path))).toBe(true);
    expect(requested.some((path) => /\/assets\/pdf\.worker\.min-[\w-]+\.mjs$/.test(path))).toBe(true);
    expect(await page.evaluate(() => ({
      name: document.getElementById('pdf-name').textContent,
      pages: document.getElementById('pdf-pages').textContent,
      first: document.getElementById('pdf-first').value,
      last: document.getElementById('pdf-last').value,
      max: document.getElementById('pdf-last').max,
      rangeShown: !document.getElementById('pdf-range').hidden,
      applyEnabled: !document.getElementById('pdf-apply').disabled,
      open: document.getElementById('pdf-dialog').open,
    }))).toEqual({ name: 'four.pdf', pages: '4 pages', first: '1', last: '4', max: '4', rangeShown: true, applyEnabled: true, open: true });
    expect(await pdfStatus(page)).toBe('');
  });

  it('offers the first 10 pages of a long document', async () => {
    const page = await library.openLibrary();
    await choose(page, pdfFile('long.pdf', pagesOfText(300, 1)));
    expect(await page.locator('#pdf-pages').textContent()).toBe('300 pages');
    expect(await page.inputValue('#pdf-last')).toBe('10');
  });

  it.each([
    ['a password-protected PDF', () => ({ name: 'locked.pdf', mimeType: 'application/pdf', buffer: lockedPdf() }),
      'This PDF needs a password. Save an unlocked copy and choose it again.'],
    ['a file that is not a PDF', () => ({ name: 'notes.pdf', mimeType: 'application/pdf', buffer: Buffer.from('Just some notes, not a document.\n') }),
      'This file could not be read as a PDF. Try another copy.'],
    ['a text file', () => ({ name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('%PDF-1.4') }), 'Choose a PDF file.'],
    ['a PDF without pages', () => pdfFile('empty.pdf', []), 'This PDF has no pages. Choose another file.'],
    ['a file over 50 MB', () => {
      const path = join(scratch, 'big.pdf');
      writeFileSync(path, '');
      const handle = openSync(path, 'r+');
      ftruncateSync(handle, 50 * 1024 * 1024 + 1);
      closeSync(handle);
      return path;
    }, 'Choose a PDF smaller than 50 MB. You can split a larger file into sections first.'],
  ])('refuses %s with its message, leaves the composer alone and opens the next file', async (_, file, message) => {
    const page = await library.openLibrary();
    await page.fill('#text', 'My own draft stays.');
    await choose(page, file());
    expect(await pdfStatus(page)).toBe(message);
    expect(await page.evaluate(() => ({
      rangeHidden: document.getElementById('pdf-range').hidden,
      applyDisabled: document.getElementById('pdf-apply').disabled,
      open: document.getElementById('pdf-dialog').open,
    }))).toEqual({ rangeHidden: true, applyDisabled: true, open: true });
    expect((await composer(page)).text).toBe('My own draft stays.');

    await choose(page, pdfFile('next.pdf', pagesOfText(2)));
    expect(await page.locator('#pdf-pages').textContent()).toBe('2 pages');
  });

  it('accepts a file named .PDF without a type', async () => {
    const page = await library.openLibrary();
    await choose(page, { name: 'notes.PDF', mimeType: '', buffer: textPdf(pagesOfText(3)) });
    expect(await page.locator('#pdf-pages').textContent()).toBe('3 pages');
  });
});

describe('using the pages', () => {
  it('fills the composer with the range read page by page, titled by file and range', async () => {
    const page = await library.openLibrary();
    await page.fill('#url', 'https://news.example/old');
    await choose(page, pdfFile('report.pdf', pagesOfText(14)));
    await usePages(page, 3, 12);
    await page.waitForFunction(() => !document.getElementById('pdf-dialog').open);
    const filled = await composer(page);
    expect(filled.title).toBe('report · pages 3–12');
    expect(filled.url).toBe('');
    expect(filled.message).toBe('');
    const pages = filled.text.split('\n\n');
    expect(pages).toHaveLength(10);
    expect(pages[0]).toBe(pagesOfText(14)[2].join('\n'));
    expect(pages[9].startsWith('Page 12.')).toBe(true);
    expect(await page.evaluate(() => document.activeElement.id)).toBe('text');
    expect(await page.locator('#estimate').textContent()).toBe('370 words · ~3 min');
  });

  it('counts the pages without text among the pages read', async () => {
    const page = await library.openLibrary();
    const pages = pagesOfText(7);
    pages.splice(2, 0, [], null, ['Only a few words']);
    await choose(page, pdfFile('mixed.pdf', pages));
    await usePages(page, 1, 10);
    await page.waitForFunction(() => !document.getElementById('pdf-dialog').open);
    const filled = await composer(page);
    expect(filled.text.split('\n\n').map((text) => text.slice(0, 7))).toEqual(
      ['Page 1.', 'Page 2.', 'Only a ', 'Page 3.', 'Page 4.', 'Page 5.', 'Page 6.', 'Page 7.'],
    );
    expect(filled.message).toBe('3 page(s) had little or no readable text.');
  });

  it('refuses pages without text, and a range over 50 pages, keeping the range usable', async () => {
    const page = await library.openLibrary();
    await choose(page, pdfFile('scan.pdf', [null, null, null, ...pagesOfText(60, 1)]));
    await usePages(page, 1, 3);
    await page.waitForFunction(() => !document.getElementById('pdf-apply').disabled);
    expect(await pdfStatus(page)).toBe(
      'No readable text found in these pages. This may be a scanned PDF; use a text-based PDF or paste text from an OCR tool.',
    );
    await usePages(page, 5, 55);
    expect(await pdfStatus(page)).toBe('Import up to 50 pages at a time. Make a separate sarv for each section.');
    await usePages(page, 5, 54);
    await page.waitForFunction(() => !document.getElementById('pdf-dialog').open);
    expect((await composer(page)).title).toBe('scan · pages 5–54');
  });

  it('asks before replacing a draft; declining keeps it and says so', async () => {
    const page = await library.openLibrary();
    await answerCommand(page, 'ask', false);
    await page.fill('#text', 'A draft worth keeping.');
    await choose(page, pdfFile('report.pdf', pagesOfText(2)));
    await usePages(page, 1, 2);
    await page.waitForFunction(() => document.getElementById('pdf-status').textContent.startsWith('Your draft'));
    expect(await pdfStatus(page)).toBe('Your draft is unchanged. Close this window to keep working on it.');
    expect(await commandCalls(page, 'ask')).toEqual([{ message: 'Replace the draft with these PDF pages?', ok: 'Replace' }]);
    expect((await composer(page)).text).toBe('A draft worth keeping.');
    expect(await page.isEnabled('#pdf-apply')).toBe(true);

    await answerCommand(page, 'ask', true);
    await page.click('#pdf-apply');
    await page.waitForFunction(() => !document.getElementById('pdf-dialog').open);
    expect((await composer(page)).title).toBe('report · pages 1–2');
  });

  it('closing the dialog while page 7 of 40 is read leaves the composer unchanged', async () => {
    const page = await library.openLibrary();
    await page.fill('#text', 'Draft before the import.');
    await choose(page, pdfFile('book.pdf', pagesOfText(40)));
    await page.evaluate(() => {
      const status = document.getElementById('pdf-status');
      new MutationObserver(() => {
        if (status.textContent === 'Reading page 7 of 40…') document.getElementById('pdf-close').click();
      }).observe(status, { childList: true, characterData: true, subtree: true });
    });
    await usePages(page, 1, 40);
    await page.waitForFunction(() => !document.getElementById('pdf-dialog').open);
    // Long enough for the remaining 33 pages had the read gone on.
    await page.waitForTimeout(1000);
    expect(await composer(page)).toEqual({ title: '', text: 'Draft before the import.', url: '', message: '' });
    expect(await commandCalls(page, 'ask')).toEqual([]);
    expect(await page.evaluate(() => ({
      file: document.getElementById('pdf-file').value,
      fieldsEnabled: !document.getElementById('pdf-first').disabled && !document.getElementById('pdf-last').disabled,
    }))).toEqual({ file: '', fieldsEnabled: true });
  });
});
