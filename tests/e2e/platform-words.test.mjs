// What the application's pages say to its user names this machine: no Mac, Keychain, Finder or
// Dock, no Mac key glyphs, in any text, label or tooltip a user can see in the library window
// (Settings open) or on the pill.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchApp, pageUrls } from '../support/app.mjs';
import { PageSession, waitForHostBridge, waitForPages } from '../support/cdp.mjs';
import { waitFor } from '../support/desktop.mjs';

const [PILL, , LIBRARY] = pageUrls;

/** Every text a user can see in the page: rendered text, labels, tooltips and placeholders. */
const shownWords = `(() => {
  const shown = (element) => element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden';
  const words = [];
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (node.textContent.trim() && shown(node.parentElement)) words.push(node.textContent.trim());
  }
  for (const element of document.body.querySelectorAll('[aria-label], [title], [placeholder]')) {
    if (!shown(element)) continue;
    for (const name of ['aria-label', 'title', 'placeholder']) if (element.hasAttribute(name)) words.push(element.getAttribute(name));
  }
  return words;
})()`;

const macWords = /\bMac\b|Mac's|Keychain|Finder|\bDock\b|macOS|⌘|⌥/;

let app;
let sessions;

before(async () => {
  app = launchApp();
  const pages = await waitForPages(app.port, [PILL, LIBRARY]);
  sessions = {};
  for (const url of [PILL, LIBRARY]) {
    sessions[url] = await PageSession.open(pages.find((page) => page.url === url).webSocketDebuggerUrl);
    await waitForHostBridge(sessions[url]);
  }
});

after(async () => {
  for (const session of Object.values(sessions ?? {})) session.close();
  await app?.stop();
});

test('the library window speaks of the system keyring and names no Mac words, Settings open', async () => {
  const library = sessions[LIBRARY];
  await waitFor(() => library.evaluate(`document.activeElement?.matches('h1, h2') ?? false`), { what: 'the first view' });
  await library.evaluate(`document.getElementById('settings-open').click()`);
  await waitFor(() => library.evaluate(`document.getElementById('settings').open`), { what: 'Settings open' });
  const hint = await library.evaluate(`document.getElementById('api-key-hint').textContent`);
  assert.equal(hint, 'Kept in your system keyring. Sent only to your provider.');
  const words = await library.evaluate(shownWords);
  assert.ok(words.length > 20, words.join(' | '));
  assert.deepEqual(
    words.filter((text) => macWords.test(text)),
    [],
  );
});

test("the pill's button names this machine's read shortcut", async () => {
  const pill = sessions[PILL];
  const label = await pill.evaluate(`[document.getElementById('sarv').getAttribute('aria-label'), document.getElementById('sarv').title]`);
  assert.deepEqual(label, ['Read selected text (Alt+Super+T)', 'Read selected text (Alt+Super+T)']);
  assert.deepEqual(
    (await pill.evaluate(shownWords)).filter((text) => macWords.test(text)),
    [],
  );
});
