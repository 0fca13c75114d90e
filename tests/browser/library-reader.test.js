/**
 * The reader inside the built library page: a stored sarv opened at "#read=" with the page's own
 * player, audio element and style sheet, and the floating player's button by engine.
 */
import { describe, expect, it } from 'vitest';
import { seededSarv, sectionsOf, threeSectionSarv } from '../support/library-seed.mjs';
import { useLibraryBrowser } from './library-setup.mjs';

const library = useLibraryBrowser();

const sarv = threeSectionSarv('reader-page');
const { parts } = sarv.record;

/** The library page opened at the reader's address of a sarv stored beforehand. */
async function readerOf(seeded, options = {}) {
  await library.seed(seeded);
  const page = await library.openLibrary({ ...options, hash: `#read=${seeded.record.id}` });
  await page.waitForFunction(() => !document.getElementById('reading-view').hidden && document.querySelector('#reading-text').textContent !== '');
  return page;
}

const marks = (page) => page.evaluate(() => [...document.querySelectorAll('.reading-current')].map((marked) => marked.textContent));

/** Seeks the page's audio element and waits until the seek is done. */
const seek = (page, seconds) =>
  page.evaluate((seconds) => {
    const audio = document.getElementById('audio');
    const seeked = new Promise((resolve) => audio.addEventListener('seeked', resolve, { once: true }));
    audio.currentTime = seconds;
    return seeked;
  }, seconds);

describe('reader in the library page', () => {
  it('shows the stored sarv, its links and compact player, and marks the section the audio is at', async () => {
    const page = await readerOf(sarv);
    const shown = await page.evaluate(() => ({
      focused: document.activeElement?.id,
      title: document.getElementById('reading-title').textContent,
      sections: [...document.getElementById('reading-text').children].map((span) => span.textContent),
      originals: [...document.querySelectorAll('[data-original]')].map((link) => [link.hidden, link.getAttribute('href')]),
      players: document.querySelectorAll('#reading-player .compact-sarv-player').length,
    }));
    expect(shown).toEqual({
      focused: 'reading-title',
      title: 'Three sections',
      sections: parts,
      originals: shown.originals.map(() => [false, 'https://example.org/article?id=7']),
      players: 1,
    });
    expect(shown.originals.length).toBeGreaterThanOrEqual(1);

    await page.waitForFunction(() => !document.querySelector('#reading-player [data-toggle]').disabled);
    await seek(page, 0.5);
    expect(await marks(page)).toEqual([parts[0]]);
    await seek(page, 1.5);
    expect(await marks(page)).toEqual([parts[1]]);
    expect(await page.evaluate(() => getComputedStyle(document.querySelector('.reading-current')).backgroundColor)).toBe('rgb(255, 227, 151)');

    await page.click('#reading-player [data-toggle]');
    await page.waitForFunction(() => document.querySelector('.reading-current')?.textContent === 'and the third ends it.');
    await page.click('#reading-back');
    await page.waitForFunction(() => !document.getElementById('listen-view').hidden && location.hash.startsWith('#sarv='));
  });

  it('keeps the compact player stuck above the window bottom over a long text, in a column of at most 640 px', async () => {
    const many = Array.from({ length: 80 }, (_, i) => `Paragraph ${i} of a long article that fills the window.`);
    const page = await readerOf(
      seededSarv({ id: 'long', title: 'Long', text: many.join('\n\n'), parts: many, status: 'ready' }, sectionsOf(many.length)),
      { viewport: { width: 1000, height: 600 } },
    );
    const layout = await page.evaluate(() => ({
      column: document.getElementById('reading-view').getBoundingClientRect().width,
      playerBottom: document.getElementById('reading-player').getBoundingClientRect().bottom,
      textBottom: document.getElementById('reading-text').getBoundingClientRect().bottom,
      innerHeight,
    }));
    expect(layout.column).toBeLessThanOrEqual(640);
    expect(layout.textBottom).toBeGreaterThan(layout.innerHeight);
    expect(layout.playerBottom).toBeCloseTo(layout.innerHeight - 12, 0);
  });

  it.each([
    ['without Document Picture-in-Picture', true, () => Object.defineProperty(window, 'documentPictureInPicture', { value: undefined })],
    ['with it', false, () => Object.defineProperty(window, 'documentPictureInPicture', { value: { requestWindow: () => Promise.reject(new Error('Not in this test.')) } })],
  ])('%s: the float button hidden is %s', async (_, hidden, beforeLoad) => {
    const page = await library.openLibrary({ beforeLoad });
    await page.waitForFunction(() => document.activeElement?.matches('h1, h2'));
    expect(await page.evaluate(() => document.getElementById('float-player').hidden)).toBe(hidden);
  });
});
