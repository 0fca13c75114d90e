// The composer in the application's web view: choosing a 50-page text PDF (about 3,000 characters
// a page) to the composer filled with all 50 pages, that no byte of the PDF reader is requested
// before the first file is chosen, the estimate's update after pasting 250,000 characters, and
// each keystroke typed at the end of a 250,000-character draft (real key events) to its frame,
// then a traced run that splits the engine's editing of a key into its steps.
// Run inside a display: scripts/with-desktop.sh node --experimental-websocket bench/library-composer.mjs
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pagesOfText, textPdf } from '../tests/fixtures/pdf-documents.mjs';
import { launchApp } from '../tests/support/app.mjs';
import { splitKeystrokes, tasksBetweenKeys, traceWhile } from '../tests/support/keystroke-trace.mjs';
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

const composerField = `document.getElementById('text')`;

/**
 * In the page: a text area of the composer's size and font with nothing of the page on it (no
 * listener, no fitting), over the composer: what the engine alone takes for a key in such a draft.
 */
const bareField = `(() => {
  const composer = document.getElementById('text');
  const known = document.getElementById('bare-field');
  if (known) return known;
  const bare = document.createElement('textarea');
  bare.id = 'bare-field';
  const style = getComputedStyle(composer);
  for (const name of ['font', 'padding', 'border', 'line-height', 'letter-spacing', 'box-sizing', 'width', 'height', 'color', 'background-color']) {
    bare.style.setProperty(name, style.getPropertyValue(name));
  }
  const box = composer.getBoundingClientRect();
  Object.assign(bare.style, { position: 'fixed', left: box.left + 'px', top: box.top + 'px', zIndex: 2147483647 });
  document.body.append(bare);
  return bare;
})()`;

/**
 * In the page: a draft of 250,000 characters in lines, the caret at its end, and a record of
 * every typed key: the engine's editing (key down to the input event), the page's input handlers,
 * the rendering of the frame that shows it, and the whole time from key down to that frame.
 */
const armTyping = (field) => `(async () => {
  const text = ${field};
  const line = 'A line of the long draft that the user keeps typing into, word after word.\\n';
  text.value = line.repeat(Math.ceil(250_000 / line.length)).slice(0, 250_000 - 200);
  text.dispatchEvent(new Event('input'));
  text.focus();
  text.setSelectionRange(text.value.length, text.value.length);
  await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  window.typed = [];
  if (text.dataset.typingArmed) return text.value.length;
  text.dataset.typingArmed = 'yes';
  let keyAt = 0;
  let inputAt = 0;
  text.addEventListener('keydown', () => (keyAt = performance.now()), { capture: true });
  document.addEventListener('input', () => (inputAt = performance.now()), { capture: true });
  text.addEventListener('input', () => {
    if (keyAt === 0) return;
    const startedAt = keyAt;
    const edit = inputAt - keyAt;
    keyAt = 0;
    // Queued behind the page's own input handlers, which run first.
    queueMicrotask(() => {
      const handled = performance.now() - inputAt;
      requestAnimationFrame(() => {
        const frameAt = performance.now();
        setTimeout(() => {
          const now = performance.now();
          window.typed.push({ edit, handled, frame: now - frameAt, total: now - startedAt });
        }, 0);
      });
    });
  });
  return text.value.length;
})()`;

/** Types `count` characters (a line break every 40) as real key events, one frame each. */
async function typeKeys(session, count) {
  for (let index = 0; index < count; index += 1) {
    const enter = index % 40 === 39;
    const key = enter
      ? { key: 'Enter', code: 'Enter', text: '\r', windowsVirtualKeyCode: 13 }
      : { key: 'e', code: 'KeyE', text: 'e', windowsVirtualKeyCode: 69 };
    await session.send('Input.dispatchKeyEvent', { type: 'keyDown', ...key });
    await session.send('Input.dispatchKeyEvent', { type: 'keyUp', key: key.key, code: key.code, windowsVirtualKeyCode: key.windowsVirtualKeyCode });
    await waitInPage(session, `window.typed.length >= ${index + 1}`, { what: 'the typed key to reach its frame' });
  }
  return session.evaluate('window.typed');
}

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

  const typingRuns = Number(process.env.TYPING_RUNS ?? 3);
  for (let run = 0; run < typingRuns; run += 1) {
    const length = await library.evaluate(armTyping(composerField));
    const typed = await typeKeys(library, 120);
    const sorted = (key) => typed.map((entry) => entry[key]).sort((a, b) => a - b);
    const figure = (key) => {
      const values = sorted(key);
      return `median ${values[Math.floor(values.length / 2)].toFixed(1)} ms, 95th ${values[Math.floor(values.length * 0.95)].toFixed(1)} ms, max ${values.at(-1).toFixed(1)} ms`;
    };
    console.log(`typing run ${run + 1}, 120 keys at the end of ${length} characters:`);
    console.log(`  the engine's editing (key down to the input event): ${figure('edit')}`);
    console.log(`  the page's input handlers: ${figure('handled')}`);
    console.log(`  the rendering of its frame (style, layout, paint): ${figure('frame')}`);
    console.log(`  key down to its frame rendered: ${figure('total')}; target 16 ms`);
    const final = await library.evaluate(`document.getElementById('text').value.length`);
    if (final !== length + 120) throw new Error(`the draft holds ${final} characters, not ${length + 120}`);
  }
  // The same keys in a bare text area of the composer's size and font: the engine's own floor.
  for (let run = 0; run < typingRuns; run += 1) {
    const length = await library.evaluate(armTyping(bareField));
    const typed = await typeKeys(library, 120);
    const median = (key) => typed.map((entry) => entry[key]).sort((a, b) => a - b)[60].toFixed(1);
    console.log(
      `bare text area run ${run + 1}, the same 120 keys at the end of ${length} characters, no listener of the page, medians:` +
        ` the engine's editing ${median('edit')} ms, its frame ${median('frame')} ms, key down to its frame rendered ${median('total')} ms`,
    );
    const final = await library.evaluate(`document.getElementById('bare-field').value.length`);
    if (final !== length + 120) throw new Error(`the bare text area holds ${final} characters, not ${length + 120}`);
  }
  await library.evaluate(`(document.getElementById('bare-field')?.remove(), true)`);
  // A traced run: where the engine's editing time goes, step by step (tracing slows every step a
  // little, so these figures explain the untraced ones above rather than replace them).
  const tracedKeys = Number(process.env.TRACED_KEYS ?? 20);
  if (tracedKeys > 0) {
    const length = await library.evaluate(armTyping(composerField));
    const events = await traceWhile(library, () => typeKeys(library, tracedKeys));
    const keys = splitKeystrokes(events);
    if (keys.length !== tracedKeys) throw new Error(`the trace holds ${keys.length} of ${tracedKeys} typed keys`);
    const median = (name) => keys.map((key) => key[name]).sort((a, b) => a - b)[Math.floor(keys.length / 2)];
    const editing = median('editing');
    const share = (name) => `${median(name).toFixed(1)} ms (${((100 * median(name)) / editing).toFixed(0)} %)`;
    console.log(`traced typing, ${tracedKeys} keys at the end of ${length} characters, medians:`);
    console.log(`  the engine's editing, key down's dispatch to the input event: ${editing.toFixed(1)} ms, of which`);
    console.log(`    the key down's dispatch with the page's listeners: ${share('keydown')}`);
    console.log(`    the editing command up to its layout (the text inserted, the text block's inline items rebuilt): ${share('insertion')}`);
    console.log(`    the layout it forces: ${share('layout')}`);
    console.log(`    the caret's position after the edit: ${share('caret')}`);
    console.log(`    the text input state for the input method (the whole text): ${share('imeState')}`);
    console.log(`    the rest: ${share('rest')}`);
    console.log(`  the input event with the page's handlers: ${median('input').toFixed(1)} ms; the next frame's lifecycle: ${median('frame').toFixed(1)} ms`);
    console.log('  tasks between keys and frames over 5 ms, by where they were posted from:');
    for (const source of tasksBetweenKeys(events).filter((entry) => entry.longestMs > 5)) {
      console.log(`    ${source.postedFrom}: ${source.count} tasks, longest ${source.longestMs.toFixed(1)} ms, together ${source.totalMs.toFixed(0)} ms`);
    }
  }
  library.close();
} finally {
  await app.stop();
  rmSync(scratch, { recursive: true, force: true });
}
console.log(`load average: ${readFileSync('/proc/loadavg', 'utf8').trim()}`);
