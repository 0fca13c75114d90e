import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { launchApp, pageUrls } from '../support/app.mjs';
import { listPages, PageSession, waitForPages } from '../support/cdp.mjs';
import { holdDisplay, waitFor } from '../support/desktop.mjs';

const libraryUrl = 'quillo://localhost/app.html';

describe('the library window saves downloads in the download folder and sends web addresses to the browser', () => {
  let app;
  let page;
  let releaseDisplay;
  let scratch;
  let downloads;
  let openedFile;

  const opened = () => (existsSync(openedFile) ? readFileSync(openedFile, 'utf8').split('\n').filter(Boolean) : []);
  const contents = (name) => {
    const file = join(downloads, name);
    return existsSync(file) ? readFileSync(file, 'utf8') : null;
  };
  const logged = (line) => waitFor(() => app.output.stderr.includes(line), { what: `"${line}" on standard error` });

  before(async () => {
    releaseDisplay = await holdDisplay();
    scratch = mkdtempSync(join(tmpdir(), 'quillo-outside-'));
    const home = join(scratch, 'home');
    const config = join(scratch, 'config');
    const bin = join(scratch, 'bin');
    for (const folder of [home, config, bin]) mkdirSync(folder);
    // Not made yet: saving the first download makes it.
    downloads = join(home, 'Saved files');
    writeFileSync(join(config, 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/Saved files"\n');
    // The system browser's opener, as the desktop finds it on the PATH.
    openedFile = join(scratch, 'opened.txt');
    writeFileSync(join(bin, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$1" >> '${openedFile}'\n`, { mode: 0o755 });

    app = launchApp({ env: { HOME: home, XDG_CONFIG_HOME: config, PATH: `${bin}:${process.env.PATH}` } });
    await waitForPages(app.port, [libraryUrl]);
    const target = (await listPages(app.port)).find((listed) => listed.url === libraryUrl);
    page = await PageSession.open(target.webSocketDebuggerUrl);
  });

  after(async () => {
    page?.close();
    await app?.stop();
    if (scratch) rmSync(scratch, { recursive: true, force: true });
    releaseDisplay?.();
  });

  test('a blob saved by a page script lands in the folder, and later ones of the same name are numbered', async () => {
    const save = (...texts) =>
      page.evaluate(`(() => {
        for (const text of ${JSON.stringify(texts)}) {
          const link = document.createElement('a');
          link.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
          link.download = 'x.txt';
          document.body.append(link);
          link.click();
          link.remove();
        }
      })()`);

    await save('first');
    await waitFor(() => contents('x.txt') === 'first', { what: 'x.txt saved' });
    await logged(`Saved the download to ${join(downloads, 'x.txt')}`);

    await save('second');
    await waitFor(() => contents('x (1).txt') === 'second', { what: 'x (1).txt saved' });
    await logged(`Saved the download to ${join(downloads, 'x (1).txt')}`);

    // Two at once: neither may take the other's name before its file is written.
    await save('third', 'fourth');
    await waitFor(() => contents('x (2).txt') && contents('x (3).txt'), { what: 'both saved' });
    await logged(`Saved the download to ${join(downloads, 'x (3).txt')}`);
    assert.deepEqual([contents('x (2).txt'), contents('x (3).txt')].sort(), ['fourth', 'third']);
    assert.equal(contents('x.txt'), 'first');
    assert.deepEqual(readdirSync(downloads).sort(), ['x (1).txt', 'x (2).txt', 'x (3).txt', 'x.txt']);
  });

  test('https addresses from a new browsing context or a location change reach the browser, a file: link does not, and the window stays', async () => {
    await page.evaluate(`(() => {
      for (const href of ['file:///etc/hostname', 'https://example.com/original?from=library']) {
        const link = document.createElement('a');
        link.href = href;
        link.target = '_blank';
        document.body.append(link);
        link.click();
        link.remove();
      }
    })()`);
    await waitFor(() => opened().length === 1, { what: 'the link at the browser' });
    await logged('Refused to open file:///etc/hostname');

    await page.evaluate(`location.href = 'https://example.com/moved'; true`);
    await waitFor(() => opened().length === 2, { what: 'the location change at the browser' });

    assert.deepEqual(opened(), ['https://example.com/original?from=library', 'https://example.com/moved']);
    assert.equal(await page.evaluate('location.href'), libraryUrl);
    const shown = (await listPages(app.port)).map((listed) => listed.url).sort();
    assert.deepEqual(shown, [...pageUrls].sort(), 'no other page or window was made');
  });
});
