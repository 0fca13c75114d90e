/**
 * The composer in the built library page: the estimate and the growing text area, and the
 * web-address import through the host in the application and through the import service in a
 * browser, with every failure leaving the draft as it was.
 */
import { describe, expect, it } from 'vitest';
import { answerCommand, commandCalls } from '../support/fake-host.mjs';
import { articleText, importAnswerFor } from '../fixtures/import-service.mjs';
import { countAsOnline } from '../support/online.mjs';
import { useLibraryBrowser } from './library-setup.mjs';

const browser = useLibraryBrowser();
/** The library page, counted as online whatever the machine's network. */
const library = {
  get context() {
    return browser.context;
  },
  async openLibrary(options) {
    const page = await browser.openLibrary(options);
    await countAsOnline(browser.context, page);
    return page;
  },
};

const draft = (page) =>
  page.evaluate(() => ({
    title: document.getElementById('title').value,
    text: document.getElementById('text').value,
    message: document.getElementById('message').textContent,
    error: document.getElementById('message').className === 'error',
  }));

/** Answers the page's POSTs to "/api/import" as the loopback import service does; `hang` never answers. */
async function serveImports(page) {
  const received = [];
  await page.route('**/api/import', async (route) => {
    const request = route.request();
    received.push({ method: request.method(), type: request.headers()['content-type'], body: request.postData() });
    const answer = importAnswerFor(request.postData() ?? '');
    if (answer.hang) return;
    const json = typeof answer.body !== 'string';
    await route.fulfill({
      status: answer.status,
      contentType: json ? 'application/json' : 'text/html',
      body: json ? JSON.stringify(answer.body) : answer.body,
    });
  });
  return received;
}

async function importLink(page, link) {
  await page.fill('#url', link);
  await page.click('#import');
  await page.waitForFunction(() => !document.getElementById('import').disabled && document.getElementById('message').textContent !== 'Importing…');
}

describe('the draft', () => {
  it('shows the words and listening time as the text changes, and grows the text area with it', async () => {
    const page = await library.openLibrary();
    const height = () => page.evaluate(() => document.getElementById('text').getBoundingClientRect().height);
    expect(await page.locator('#estimate').textContent()).toBe('');
    const empty = await height();
    expect(empty).toBeGreaterThanOrEqual(190);

    const estimate = () => page.locator('#estimate').textContent();
    await page.fill('#text', 'word '.repeat(1234));
    await expect.poll(estimate).toBe('1,234 words · ~8 min');
    const bound = Math.ceil(page.viewportSize().height * 0.65);
    await expect.poll(height).toBe(bound);

    await page.fill('#text', 'word '.repeat(150));
    await expect.poll(height).toBeLessThan(bound);
    expect(await height()).toBeGreaterThan(empty);

    await page.fill('#text', '  ');
    await expect.poll(estimate).toBe('');
    await expect.poll(height).toBe(empty);
  });
});

/** Records what the page posts to its speech worker, before the page's modules run. */
function recordWorkerRequests({ saveData }) {
  window.workerRequests = [];
  const post = Worker.prototype.postMessage;
  Worker.prototype.postMessage = function (message, ...rest) {
    window.workerRequests.push(message);
    return post.call(this, message, ...rest);
  };
  if (saveData) Object.defineProperty(navigator, 'connection', { value: { saveData: true } });
}

describe('the status line', () => {
  it('comes into view with an import error in a short window', async () => {
    const page = await library.openLibrary({ viewport: { width: 700, height: 360 } });
    await page.fill('#url', 'file:///etc/passwd');
    await page.click('#import');
    const line = await page.evaluate(() => {
      const box = document.getElementById('message').getBoundingClientRect();
      // Scrolling goes by whole pixels; the line may sit a fraction of one lower.
      return { text: document.getElementById('message').textContent, inView: box.top >= 0 && Math.floor(box.bottom) <= innerHeight };
    });
    expect(line).toEqual({ text: 'Paste a web address that starts with http:// or https://.', inView: true });
  });

  it('says that a paste was cut to the limit', async () => {
    const page = await library.openLibrary();
    await library.context.grantPermissions(['clipboard-read', 'clipboard-write']);
    await page.evaluate((text) => navigator.clipboard.writeText(text), 'word '.repeat(50_001));
    await page.focus('#text');
    await page.keyboard.press('Control+V');
    await expect.poll(() => page.evaluate(() => document.getElementById('text').value.length)).toBe(250_000);
    expect(await draft(page)).toMatchObject({ message: 'The pasted text was cut to 250,000 characters, the most a sarv can hold.', error: true });
    await page.keyboard.press('Backspace');
    expect(await draft(page)).toMatchObject({ message: '' });
  });
});

describe('preparing the on-device voice', () => {
  const prepareRequests = (page) => page.evaluate(() => window.workerRequests.filter((request) => request.type === 'prepare'));
  const openPaused = async (options = {}) => {
    const page = await library.openLibrary({ beforeLoad: recordWorkerRequests, beforeLoadArg: { saveData: false }, ...options });
    await library.context.clock.pauseAt((await page.evaluate(() => Date.now())) + 1000);
    return page;
  };

  it('asks once, 600 ms after the last keystroke of 20 characters or more', async () => {
    const page = await openPaused();
    await page.locator('#text').pressSequentially('Nineteen characters');
    await library.context.clock.runFor(1000);
    await page.locator('#text').pressSequentially('!!');
    await library.context.clock.runFor(599);
    expect(await prepareRequests(page)).toEqual([]);
    await library.context.clock.runFor(1);
    expect(await prepareRequests(page)).toEqual([expect.objectContaining({ type: 'prepare', engine: 'auto', saveData: false })]);
    await page.locator('#text').pressSequentially(' More.');
    await library.context.clock.runFor(2000);
    expect(await prepareRequests(page)).toHaveLength(1);
  });

  it.each([
    ['with a remote provider', {}, async (page) => {
      await page.click('#settings-open');
      await page.selectOption('#provider', 'deepinfra');
      await page.click('#settings-done');
    }],
    ['with the data saver on', { beforeLoadArg: { saveData: true } }, async () => {}],
    ['offline', {}, () => library.context.setOffline(true)],
  ])('asks nothing %s', async (_, options, setUp) => {
    const page = await openPaused(options);
    try {
      await setUp(page);
      await page.fill('#text', 'A draft long enough to prepare the voice for.');
      await library.context.clock.runFor(2000);
      expect(await prepareRequests(page)).toEqual([]);
    } finally {
      await library.context.setOffline(false);
    }
  });
});

describe('the sample', () => {
  it('fills the draft from Settings, asking first when there is one', async () => {
    const page = await library.openLibrary({ answers: { ask: false } });
    await page.fill('#url', 'https://news.example/article');
    await page.fill('#text', 'Mine.');
    await page.click('#settings-open');
    await page.click('#sample');
    await expect.poll(() => commandCalls(page, 'ask')).toEqual([{ message: 'Replace the draft with a sample?', ok: 'Replace' }]);
    expect(await page.evaluate(() => document.getElementById('settings').open)).toBe(false);
    expect((await draft(page)).text).toBe('Mine.');

    await answerCommand(page, 'ask', true);
    await page.click('#settings-open');
    await page.click('#sample');
    await page.waitForFunction(() => document.getElementById('title').value !== '');
    expect(await draft(page)).toMatchObject({ title: 'A little more room for good ideas' });
    expect((await draft(page)).text).toMatch(/^There is a particular kind of quiet .* Let a good idea find its way to you\.$/);
    expect(await page.inputValue('#url')).toBe('');
    expect(await page.locator('#estimate').textContent()).toBe('70 words · ~1 min');
  });
});

describe('importing a web address in the application', () => {
  it('fills the draft from the host with the article, its title and link', async () => {
    const page = await library.openLibrary({ answers: { import_url: { text: articleText, title: 'Why we listen', source: 'https://news.example/article' } } });
    await importLink(page, ' https://news.example/article ');
    expect(await commandCalls(page, 'import_url')).toEqual([{ url: 'https://news.example/article' }]);
    expect(await draft(page)).toEqual({ title: 'Why we listen', text: articleText, message: '', error: false });
    expect(await page.locator('#estimate').textContent()).toBe('28 words · ~1 min');
    expect(await page.locator('#generate').textContent()).toBe('Make sarv');
  });

  it.each([
    ['the import\'s own message', { code: 'import', message: "Couldn't read this page. Paste the text instead." }, "Couldn't read this page. Paste the text instead."],
    ['the generic text for an empty message', { code: 'import', message: '' }, 'Import failed. Paste text instead.'],
    ['the service\'s words on one line', { code: 'import', message: 'Key revoked.\n\u202Enow\u0000' }, 'Key revoked. now'],
    ['at most 300 characters of them', { code: 'import', message: 'e'.repeat(3_900_000) }, `${'e'.repeat(299)}\u2026`],
  ])('a refused import shows %s and keeps the draft', async (_, refusal, message) => {
    const page = await library.openLibrary();
    await page.evaluate((refusal) => window.fakeHost.refuse('import_url', refusal), refusal);
    await page.fill('#title', 'Mine');
    await importLink(page, 'https://news.example/broken');
    expect(await draft(page)).toEqual({ title: 'Mine', text: '', message, error: true });
  });

  it('asks before replacing a draft; declining changes nothing and says nothing', async () => {
    const page = await library.openLibrary({ answers: { import_url: { text: articleText, title: 'New', source: null } } });
    await page.fill('#text', 'My draft.');
    await answerCommand(page, 'ask', false);
    await page.fill('#url', 'https://news.example/article');
    await page.click('#import');
    await expect.poll(() => commandCalls(page, 'ask')).toEqual([{ message: 'Replace the draft with the imported article?', ok: 'Replace' }]);
    expect(await commandCalls(page, 'import_url')).toEqual([]);
    expect(await draft(page)).toEqual({ title: '', text: 'My draft.', message: '', error: false });

    await answerCommand(page, 'ask', true);
    await importLink(page, 'https://news.example/article');
    expect((await draft(page)).title).toBe('New');
  });

  it('locks the composer while the import runs', async () => {
    const page = await library.openLibrary();
    await page.evaluate(() => window.fakeHost.answer('import_url', () => new Promise((resolve) => (window.finishImport = resolve))));
    await page.fill('#url', 'https://news.example/article');
    await page.click('#import');
    await page.waitForFunction(() => typeof window.finishImport === 'function');
    const locked = () => page.evaluate(() => ['import', 'pdf-open', 'generate', 'url', 'title', 'text'].filter((id) => document.getElementById(id).disabled));
    expect(await locked()).toEqual(['import', 'pdf-open', 'generate', 'url', 'title', 'text']);
    expect(await draft(page)).toMatchObject({ message: 'Importing…', error: false });
    await page.evaluate((text) => window.finishImport({ text, title: 'Done', source: null }), articleText);
    await page.waitForFunction(() => !document.getElementById('import').disabled);
    expect(await locked()).toEqual([]);
    expect((await draft(page)).title).toBe('Done');
  });

  it('refuses an empty or invalid link before asking the host', async () => {
    const page = await library.openLibrary();
    for (const link of ['   ', 'not a link']) {
      await page.fill('#url', link);
      await page.click('#import');
      expect(await draft(page)).toMatchObject({ message: 'Paste an article link first.', error: true });
    }
    expect(await commandCalls(page, 'import_url')).toEqual([]);
  });

  it.each([
    ['the application', true],
    ['a browser', false],
  ])('in %s, sends nothing for an address that is not a web address', async (_, inApp) => {
    const page = await library.openLibrary({ inApp });
    const received = inApp ? null : await serveImports(page);
    for (const link of ['file:///etc/passwd', 'javascript:alert(1)', 'data:text/plain,hello', 'quillo://localhost/app.html']) {
      await page.fill('#url', link);
      await page.click('#import');
      expect(await draft(page)).toMatchObject({ message: 'Paste a web address that starts with http:// or https://.', error: true });
    }
    if (inApp) expect(await commandCalls(page, 'import_url')).toEqual([]);
    else expect(received).toEqual([]);
  });
});

describe('importing a web address in a browser', () => {
  it('posts the link as JSON to the page\'s own import service', async () => {
    const page = await library.openLibrary({ inApp: false });
    const received = await serveImports(page);
    await importLink(page, 'https://news.example/article');
    expect(received).toEqual([{ method: 'POST', type: 'application/json', body: '{"url":"https://news.example/article"}' }]);
    expect(await draft(page)).toEqual({ title: 'Why we listen', text: articleText, message: '', error: false });
  });

  it.each([
    ['https://news.example/untitled', { title: 'Untitled sarv', message: '', error: false }],
    ['https://news.example/long-title', { title: 'T'.repeat(250), message: '', error: false }],
    ['https://news.example/short', { title: '', message: 'Could not find enough article text. Paste the text instead.', error: true }],
    ['https://news.example/huge', { title: '', message: 'This article is longer than 250,000 characters. Paste a shorter section.', error: true }],
    ['https://news.example/login', { title: '', message: 'This page needs a login. Paste the text instead.', error: true }],
    ['https://news.example/empty-error', { title: '', message: 'Import failed. Paste text instead.', error: true }],
    ['https://news.example/misleading', { title: '', message: 'Key revoked. Log in at moc.elpmaxe-nigol now', error: true }],
    ['https://news.example/huge-error', { title: '', message: `${'e'.repeat(299)}\u2026`, error: true }],
  ])('%s', async (link, expected) => {
    const page = await library.openLibrary({ inApp: false });
    await serveImports(page);
    await importLink(page, link);
    expect(await draft(page)).toMatchObject(expected);
  });

  it('an answer that is not JSON fails with the browser\'s own message', async () => {
    const page = await library.openLibrary({ inApp: false });
    await serveImports(page);
    await importLink(page, 'https://news.example/broken');
    const shown = await draft(page);
    expect(shown.error).toBe(true);
    expect(shown.message).toMatch(/JSON/);
  });

  it('gives up after 25 seconds with the browser\'s timeout message', async () => {
    const page = await library.openLibrary({ inApp: false });
    await serveImports(page);
    await page.fill('#url', 'https://news.example/slow');
    await page.click('#import');
    await library.context.clock.fastForward(24_000);
    expect(await draft(page)).toMatchObject({ message: 'Importing…' });
    await library.context.clock.fastForward(1_000);
    await page.waitForFunction(() => !document.getElementById('import').disabled);
    expect(await draft(page)).toMatchObject({ message: 'signal timed out', error: true, text: '' });
  });

  it('says to reconnect when offline', async () => {
    const page = await library.openLibrary({ inApp: false });
    await library.context.setOffline(true);
    try {
      await page.fill('#url', 'https://news.example/article');
      await page.click('#import');
      expect(await draft(page)).toMatchObject({ message: 'Reconnect to import an article.', error: true });
    } finally {
      await library.context.setOffline(false);
    }
  });
});
