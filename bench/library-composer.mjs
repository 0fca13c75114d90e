// The composer in the application's web view: choosing a 50-page text PDF (about 3,000 characters
// a page) to the composer filled with all 50 pages, that no byte of the PDF reader is requested
// before the first file is chosen, and the estimate's update after pasting 250,000 characters.
// Run inside a display: scripts/with-desktop.sh node --experimental-websocket bench/library-composer.mjs
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pagesOfText, textPdf } from '../tests/fixtures/pdf-documents.mjs';
import { launchApp } from '../tests/support/app.mjs';
import { chooseFiles, openLibraryPage, waitInPage } from '../tests/support/library-app.mjs';

const runs = Number(process.env.RUNS ?? 5);
const skipPdf = process.env.SKIP_PDF === '1';
const scratch = mkdtempSync(join(tmpdir(), 'quillo-bench-pdf-'));
const pdfPath = join(scratch, 'fifty.pdf');
// 60 lines of about 50 characters: about 3,000 characters a page.
writeFileSync(pdfPath, textPdf(pagesOfText(50, 60)));

/** In the page: times one import from the file field's change to the composer holding the text. */
const armImport = `(() => {
  const byId = (id) => document.getElementById(id);
  window.importTimed = new Promise((resolve) => {
    let chosenAt = 0;
    byId('pdf-file').addEventListener('change', () => (chosenAt = performance.now()), { once: true });
    const range = new MutationObserver(() => {
      if (byId('pdf-range').hidden || byId('pdf-apply').disabled) return;
      range.disconnect();
      byId('pdf-first').value = '1';
      byId('pdf-last').value = '50';
      byId('pdf-apply').click();
    });
    range.observe(byId('pdf-dialog'), { attributes: true, subtree: true });
    const filled = new MutationObserver(() => {
      if (byId('text').value === '') return;
      filled.disconnect();
      resolve({ ms: performance.now() - chosenAt, characters: byId('text').value.length, title: byId('title').value });
    });
    filled.observe(byId('estimate'), { childList: true, characterData: true, subtree: true });
  });
  return true;
})()`;

/**
 * In the page: a paste of 250,000 characters, as the input handler runs right after the text
 * changes, and the time until the next frame has laid out and fitted the text area.
 */
const timeEstimate = `(async () => {
  const text = document.getElementById('text');
  const handler = [];
  const frame = [];
  const paste = [];
  const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  for (let run = 0; run < 10; run += 1) {
    text.value = '';
    text.dispatchEvent(new Event('input'));
    await nextFrame();
    const pasted = ('word' + run + ' ').repeat(50_000).slice(0, 250_000);
    const pastedAt = performance.now();
    text.value = pasted;
    const started = performance.now();
    text.dispatchEvent(new Event('input'));
    handler.push(performance.now() - started);
    paste.push(started - pastedAt);
    await nextFrame();
    frame.push(performance.now() - pastedAt);
  }
  const estimate = document.getElementById('estimate').textContent;
  text.value = '';
  text.dispatchEvent(new Event('input'));
  const sorted = (list) => list.sort((a, b) => a - b);
  return { handler: sorted(handler), frame: sorted(frame), paste: sorted(paste), estimate };
})()`;

const app = launchApp();
try {
  const library = await openLibraryPage(app);
  await waitInPage(library, `document.readyState === 'complete'`);
  const before = await library.evaluate(`performance.getEntriesByType('resource').map((entry) => entry.name).filter((name) => /pdf/i.test(name))`);
  console.log(`PDF reader requests before the first file: ${before.length} (target 0)`);

  const times = [];
  for (let run = 0; run < (skipPdf ? 0 : runs); run += 1) {
    await library.evaluate(armImport);
    await chooseFiles(library, '#pdf-file', [pdfPath]);
    const result = await library.evaluate('window.importTimed');
    if (!/pages 1–50$/.test(result.title)) throw new Error(`unexpected result: ${result.title}`);
    times.push(result.ms);
    console.log(`run ${run + 1}: ${result.ms.toFixed(0)} ms for ${result.characters} characters${run === 0 ? ' (first file: loads the reader)' : ''}`);
    await library.evaluate(`(document.getElementById('new-sarv-link').click(), true)`);
  }
  const later = times.slice(1).sort((a, b) => a - b);
  if (!skipPdf) console.log(
    `50-page PDF to composer filled: first ${times[0].toFixed(0)} ms, later median ` +
      `${later[Math.floor(later.length / 2)]?.toFixed(0) ?? '-'} ms, max ${Math.max(...times).toFixed(0)} ms; target 1500 ms`,
  );

  const estimate = await library.evaluate(timeEstimate);
  console.log(
    `estimate after pasting 250,000 characters (${estimate.estimate}): median ${estimate.handler[5].toFixed(1)} ms, ` +
      `max ${estimate.handler[9].toFixed(1)} ms; target 30 ms. Putting the text into the field: median ` +
      `${estimate.paste[5].toFixed(0)} ms; from there to the next frame with the text laid out and the field fitted: ` +
      `median ${estimate.frame[5].toFixed(0)} ms, max ${estimate.frame[9].toFixed(0)} ms`,
  );
  library.close();
} finally {
  await app.stop();
  rmSync(scratch, { recursive: true, force: true });
}
