/**
 * The library page's Settings in Chromium: the saved preferences, the blocks of each provider,
 * the provider key through the host (never in page storage) and the appearance.
 */
import { describe, expect, it } from 'vitest';
import { answerCommand, commandCalls } from '../support/fake-host.mjs';
import { unsendableKeyMessage } from '../../web/pipeline/remote-voices/provider-key-text.js';
import { useLibraryBrowser } from './library-setup.mjs';

const library = useLibraryBrowser();

async function started(page) {
  await page.waitForFunction(() => document.activeElement?.matches('h1, h2'));
}

/** Opens the page with stored preferences (and other local-storage entries) set before it loads. */
function openWithStorage(entries, options = {}) {
  return library.openLibrary({
    ...options,
    beforeLoad: (entries) => {
      if (sessionStorage.getItem('seeded')) return;
      sessionStorage.setItem('seeded', '1');
      for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
    },
    beforeLoadArg: entries,
  });
}

const storedPreferences = (page) => page.evaluate(() => localStorage.getItem('lumaro-preferences'));

async function openSettings(page) {
  await page.click('#settings-open');
  await page.waitForFunction(() => document.getElementById('settings').open);
}

describe('preferences', () => {
  it('values outside their sets load as the defaults and are rewritten normalised at start', async () => {
    const page = await openWithStorage({
      'lumaro-preferences': JSON.stringify({ speed: '3', cloudParallel: '7', provider: 'openai', voice: 'bf_emma', localEngine: 'wasm', elevenVoice: ' v ', elevenModel: 'x' }),
    });
    await started(page);
    expect(await page.evaluate(() => ['provider', 'voice', 'cloud-parallel', 'local-engine', 'eleven-voice', 'eleven-model'].map((id) => document.getElementById(id).value))).toEqual(['local', 'bf_emma', '2', 'wasm', ' v ', 'eleven_flash_v2_5']);
    expect(await storedPreferences(page)).toBe(
      '{"provider":"local","voice":"bf_emma","cloudParallel":"2","localEngine":"wasm","speed":"1","elevenVoice":" v ","elevenModel":"eleven_flash_v2_5"}',
    );
  });

  it('stored text that is not JSON gives the defaults and is replaced', async () => {
    const page = await openWithStorage({ 'lumaro-preferences': '{"provider": deepinfra' });
    await started(page);
    expect(JSON.parse(await storedPreferences(page))).toMatchObject({ provider: 'local', voice: 'af_heart' });
  });

  it('the Voice select lists the five voices in order', async () => {
    const page = await library.openLibrary();
    await started(page);
    expect(await page.evaluate(() => [...document.getElementById('voice').options].map((o) => `${o.value}=${o.text}`))).toEqual([
      'af_heart=Heart · American female',
      'af_bella=Bella · American female',
      'am_michael=Michael · American male',
      'bf_emma=Emma · British female',
      'bm_george=George · British male',
    ]);
  });

  it('Done saves what the controls hold; closing with ✕ saves nothing by itself', async () => {
    const page = await library.openLibrary();
    await started(page);
    await openSettings(page);
    await page.selectOption('#provider', 'deepinfra');
    await page.selectOption('#cloud-parallel', '1');
    await page.click('#settings .dialog-close button');
    expect(JSON.parse(await storedPreferences(page))).toMatchObject({ provider: 'deepinfra', cloudParallel: '2' });
    await openSettings(page);
    await page.click('#settings-done');
    expect(await page.evaluate(() => document.getElementById('settings').open)).toBe(false);
    expect(JSON.parse(await storedPreferences(page)).cloudParallel).toBe('1');
  });
});

describe('provider blocks', () => {
  /** What the dialog shows for the chosen provider. */
  const shownBlocks = (page) =>
    page.evaluate(() => {
      const shown = (id) => !document.getElementById(id).hidden;
      const text = (id) => document.getElementById(id).textContent;
      return {
        blocks: ['kokoro-voice', 'local-settings', 'cloud-settings', 'eleven-settings'].filter(shown),
        help: text('provider-help'),
        permissions: text('key-permissions'),
        badge: text('voice-badge'),
      };
    });

  it.each([
    ['local', { blocks: ['kokoro-voice', 'local-settings'], help: '', permissions: '', badge: 'George · On device' }],
    ['deepinfra', { blocks: ['kokoro-voice', 'cloud-settings'], help: 'Billed to your DeepInfra account.', permissions: '', badge: 'DeepInfra · Your key' }],
    [
      'elevenlabs',
      {
        blocks: ['cloud-settings', 'eleven-settings'],
        help: 'Billed to your ElevenLabs account.',
        permissions: 'A restricted key only needs Text to Speech set to Access. Everything else can stay on No Access.',
        badge: 'ElevenLabs · Your key',
      },
    ],
  ])('%s', async (provider, expected) => {
    const page = await library.openLibrary();
    await started(page);
    await openSettings(page);
    await page.selectOption('#voice', 'bm_george');
    await page.selectOption('#provider', provider);
    expect(await shownBlocks(page)).toEqual(expected);
    expect(JSON.parse(await storedPreferences(page))).toMatchObject({ provider, voice: 'bm_george' });
  });
});

describe('provider key in the application', () => {
  const keyField = (page) => page.evaluate(() => document.getElementById('api-key').value);

  it('fills the saved provider\'s stored key at start, with the keyring hint', async () => {
    const page = await openWithStorage(
      { 'lumaro-preferences': JSON.stringify({ provider: 'deepinfra' }) },
      { answers: { load_key: 'di-stored' } },
    );
    await started(page);
    await page.waitForFunction(() => document.getElementById('api-key').value === 'di-stored');
    expect(await commandCalls(page, 'load_key')).toEqual([{ provider: 'deepinfra' }]);
    expect(await page.evaluate(() => document.getElementById('api-key-hint').textContent)).toBe(
      "Kept in your system keyring. Sent only to your provider.",
    );
  });

  it('saves the key once, 400 ms after the last keystroke, for the provider it was typed for, and never in page storage', async () => {
    const page = await library.openLibrary();
    await started(page);
    await openSettings(page);
    await page.selectOption('#provider', 'deepinfra');
    await library.pauseClock(page);
    for (const key of ['s', 'k', '-', '1']) {
      await page.press('#api-key', key);
      await library.context.clock.runFor(300);
    }
    await library.context.clock.runFor(99);
    expect(await commandCalls(page, 'save_key')).toEqual([]);
    await library.context.clock.runFor(1);
    await page.waitForFunction(() => window.fakeHost.calls.some((call) => call.name === 'save_key'));
    await library.context.clock.runFor(2000);
    expect(await commandCalls(page, 'save_key')).toEqual([{ provider: 'deepinfra', key: 'sk-1' }]);
    const storage = await page.evaluate(() => JSON.stringify({ ...localStorage }) + JSON.stringify({ ...sessionStorage }));
    expect(storage).not.toContain('sk-1');
  });

  it('a provider change within 400 ms stores nothing, empties the field and fills the new provider\'s key', async () => {
    const page = await library.openLibrary({ answers: { load_key: '' } });
    await started(page);
    await openSettings(page);
    await page.selectOption('#provider', 'deepinfra');
    await library.pauseClock(page);
    await page.fill('#api-key', 'typed-for-deepinfra');
    await library.context.clock.runFor(200);
    await answerCommand(page, 'load_key', 'el-stored');
    await page.selectOption('#provider', 'elevenlabs');
    await library.context.clock.runFor(1000);
    await page.waitForFunction(() => document.getElementById('api-key').value === 'el-stored');
    expect(await commandCalls(page, 'save_key')).toEqual([]);
  });

  it('a stored key that arrives after the user typed does not replace what was typed', async () => {
    const page = await openWithStorage(
      { 'lumaro-preferences': JSON.stringify({ provider: 'elevenlabs' }) },
      { answers: {}, beforeLoad: undefined },
    );
    await started(page);
    await page.evaluate(() => {
      window.fakeHost.answer('load_key', () => new Promise((resolve) => (window.releaseKey = () => resolve('late-key'))));
    });
    await openSettings(page);
    await page.selectOption('#provider', 'deepinfra');
    await page.fill('#api-key', 'typed');
    await page.evaluate(() => window.releaseKey());
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
    expect(await keyField(page)).toBe('typed');
  });

  it('Forget key empties the field and deletes the chosen provider\'s key', async () => {
    const page = await openWithStorage({ 'lumaro-preferences': JSON.stringify({ provider: 'elevenlabs' }) }, { answers: { load_key: 'el-old' } });
    await started(page);
    await page.waitForFunction(() => document.getElementById('api-key').value === 'el-old');
    await openSettings(page);
    await page.click('#forget-key');
    expect(await keyField(page)).toBe('');
    await page.waitForFunction(() => window.fakeHost.calls.some((call) => call.name === 'save_key'));
    expect(await commandCalls(page, 'save_key')).toEqual([{ provider: 'elevenlabs', key: '' }]);
  });

  it('a key a request cannot carry is refused as it is typed, and stored once it is mended', async () => {
    const page = await library.openLibrary();
    await started(page);
    await openSettings(page);
    await page.selectOption('#provider', 'deepinfra');
    const settingsMessage = () => page.evaluate(() => document.getElementById('settings-message').textContent);
    await library.pauseClock(page);
    // The field itself drops line breaks.
    for (const key of ['ключ-🔑', 'sk-\u0000-1']) {
      await page.evaluate((key) => {
        const field = document.getElementById('api-key');
        field.value = key;
        field.dispatchEvent(new Event('input', { bubbles: true }));
      }, key);
      expect(await settingsMessage()).toBe(unsendableKeyMessage);
      await library.context.clock.runFor(1000);
      expect(await commandCalls(page, 'save_key')).toEqual([]);
    }
    await page.fill('#api-key', ' sk-1 ');
    expect(await settingsMessage()).toBe('');
    await library.context.clock.runFor(400);
    await page.waitForFunction(() => window.fakeHost.calls.some((call) => call.name === 'save_key'));
    expect(await commandCalls(page, 'save_key')).toEqual([{ provider: 'deepinfra', key: ' sk-1 ' }]);
  });

  it('a key store that fails shows its text in the hint and keeps what was typed', async () => {
    const page = await library.openLibrary();
    await started(page);
    await page.evaluate(() => window.fakeHost.refuse('save_key', 'The secret service is not available.'));
    await openSettings(page);
    await page.selectOption('#provider', 'deepinfra');
    await page.fill('#api-key', 'sk-kept');
    await page.waitForFunction(() => document.getElementById('api-key-hint').textContent === 'The secret service is not available.');
    expect(await keyField(page)).toBe('sk-kept');
  });

  it('the eye toggle shows and hides the key', async () => {
    const page = await library.openLibrary();
    await started(page);
    await openSettings(page);
    await page.selectOption('#provider', 'deepinfra');
    const toggleState = () => page.evaluate(() => [document.getElementById('api-key').type, document.getElementById('api-key-toggle').getAttribute('aria-pressed'), getComputedStyle(document.querySelector('.eye-slash')).display !== 'none']);
    expect(await toggleState()).toEqual(['password', 'false', true]);
    await page.click('#api-key-toggle');
    expect(await toggleState()).toEqual(['text', 'true', false]);
    await page.click('#api-key-toggle');
    expect(await toggleState()).toEqual(['password', 'false', true]);
  });
});

describe('provider key in a browser', () => {
  it('lives only in the field: switching providers empties it and nothing fills it', async () => {
    const page = await library.openLibrary({ inApp: false });
    await started(page);
    await openSettings(page);
    await page.selectOption('#provider', 'deepinfra');
    await page.fill('#api-key', 'sk-browser');
    await page.selectOption('#provider', 'elevenlabs');
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 600)));
    expect(await page.evaluate(() => document.getElementById('api-key').value)).toBe('');
    expect(await page.evaluate(() => JSON.stringify({ ...localStorage }))).not.toContain('sk-browser');
  });
});

describe('appearance', () => {
  const look = (page) =>
    page.evaluate(() => ({
      theme: document.documentElement.dataset.theme,
      background: getComputedStyle(document.body).backgroundColor,
    }));
  const light = { theme: 'light', background: 'rgb(251, 238, 226)' };
  const dark = { theme: 'dark', background: 'rgb(22, 22, 20)' };

  it('is applied before the first paint', async () => {
    const page = await openWithStorage(
      { 'quillo-theme': 'dark' },
      {},
    );
    await started(page);
    const atBody = await library.openLibrary({
      beforeLoad: () => {
        new MutationObserver((_, observer) => {
          if (!document.body) return;
          window.themeAtBody = document.documentElement.dataset.theme ?? null;
          observer.disconnect();
        }).observe(document, { childList: true, subtree: true });
      },
    });
    await started(atBody);
    expect(await atBody.evaluate(() => window.themeAtBody)).toBe('dark');
    expect(await look(page)).toEqual(dark);
  });

  it('follows the system while set to "system", with the theme-colour meta, without a reload', async () => {
    const page = await library.openLibrary();
    await started(page);
    await page.evaluate(() => {
      if (!document.querySelector('meta[name="theme-color"]')) document.head.append(Object.assign(document.createElement('meta'), { name: 'theme-color', content: '#fbeee2' }));
    });
    await page.emulateMedia({ colorScheme: 'light' });
    expect(await look(page)).toEqual(light);
    await page.emulateMedia({ colorScheme: 'dark' });
    await page.waitForFunction(() => document.documentElement.dataset.theme === 'dark');
    expect(await look(page)).toEqual(dark);
    expect(await page.evaluate(() => document.querySelector('meta[name="theme-color"]').content)).toBe('#161614');
    expect(await page.evaluate(() => document.getElementById('theme').value)).toBe('system');
  });

  it('the Appearance select stores the choice and applies it; another window follows at once', async () => {
    const page = await library.openLibrary();
    const other = await library.openLibrary();
    await started(page);
    await started(other);
    await page.emulateMedia({ colorScheme: 'light' });
    await other.emulateMedia({ colorScheme: 'light' });
    await openSettings(page);
    await page.selectOption('#theme', 'dark');
    expect(await look(page)).toEqual(dark);
    expect(await page.evaluate(() => localStorage.getItem('quillo-theme'))).toBe('dark');
    await other.waitForFunction(() => document.documentElement.dataset.theme === 'dark');
  });

  it('an unknown stored appearance gives the system\'s and no matching choice', async () => {
    const page = await openWithStorage({ 'quillo-theme': 'sepia' });
    await page.emulateMedia({ colorScheme: 'dark' });
    await started(page);
    expect(await look(page)).toEqual(dark);
    expect(await page.evaluate(() => document.getElementById('theme').value)).toBe('');
  });
});
