// The shelf and the player in the built library page (app.html) in Chromium, with the fake host
// and a library stored beforehand with real section WAVs.
import { describe, expect, it } from 'vitest';
import { answerCommand, commandCalls } from '../support/fake-host.mjs';
import { seededSarv, sectionsOf } from '../support/library-seed.mjs';
import { useLibraryBrowser } from './library-setup.mjs';
import { storedSarvs } from './pill-setup.mjs';

const library = useLibraryBrowser();

const shelfTitles = (page) => page.locator('#library > article h3').allTextContents();
const card = (page, title) => page.locator('#library > article', { has: page.locator('h3', { hasText: title }) });
const audioState = (page) =>
  page.evaluate(() => {
    const audio = document.getElementById('audio');
    return { paused: audio.paused, time: audio.currentTime, source: audio.getAttribute('src') };
  });

describe('library page shelf', () => {
  it('hides the shelf of an empty library; shows stored sarvs as cards, newest first, in their states', async () => {
    const empty = await library.openLibrary({ hash: '#library' });
    await expect.poll(() => empty.evaluate(() => document.getElementById('library-view').hidden)).toBe(false);
    expect(await empty.evaluate(() => document.getElementById('shelf').hidden)).toBe(true);

    await library.seed(
      seededSarv({ id: 'abc', title: 'Older and ready', status: 'ready', parts: ['A.', 'B.'], created: 1 }, sectionsOf(2)),
      seededSarv({ id: 'b', title: 'Paused part way', parts: Array(8).fill('P.'), created: 2 }, sectionsOf(3, 0.2)),
    );
    const page = await library.openLibrary({ hash: '#library' });
    await expect.poll(() => shelfTitles(page)).toEqual(['Paused part way', 'Older and ready']);
    expect(await card(page, 'Paused part way').locator('.row').innerText()).toMatch(/37% recorded\s*Continue\s*Listen now/);
    expect(await card(page, 'Older and ready').locator('.cassette').getAttribute('style')).toContain('#b8654c');
    expect(await card(page, 'Older and ready').locator('.sarv-play').textContent()).toBe('Play');
  });

  it('lays the cards out two to a row, each row as tall as its taller card, and one to a row on a narrow window', async () => {
    // A paused sarv's card has a row of actions more than a ready one's: the row must stretch the shorter card.
    await library.seed(
      seededSarv({ id: 'r1', title: 'Ready and short', status: 'ready', parts: ['A.'], created: 3 }, sectionsOf(1)),
      seededSarv({ id: 'p1', title: 'Paused with a title long enough to take two lines on its card', parts: Array(4).fill('P.'), created: 2 }, sectionsOf(1)),
      seededSarv({ id: 'r2', title: 'Alone on the second row', status: 'ready', parts: ['A.'], created: 1 }, sectionsOf(1)),
    );
    const boxes = (page) =>
      page.evaluate(() => {
        const shelf = document.getElementById('library').getBoundingClientRect();
        const cards = [...document.querySelectorAll('#library > article')].map((card) => card.getBoundingClientRect());
        return { shelf: { left: shelf.left, width: shelf.width }, cards: cards.map(({ left, top, width, height }) => ({ left, top, width, height })) };
      });
    for (const { width, gap, perRow } of [
      { width: 1000, gap: 20, perRow: 2 },
      { width: 560, gap: 12, perRow: 2 },
      { width: 340, gap: 12, perRow: 1 },
    ]) {
      const page = await library.openLibrary({ hash: '#library', viewport: { width, height: 2000 } });
      await expect.poll(async () => (await boxes(page)).cards.length).toBe(3);
      const { shelf, cards } = await boxes(page);
      const cardWidth = (shelf.width - gap * (perRow - 1)) / perRow;
      for (const [index, box] of cards.entries()) {
        expect(box.width, `card ${index} at ${width} px`).toBeCloseTo(cardWidth, 0);
        expect(box.left, `card ${index} at ${width} px`).toBeCloseTo(shelf.left + (index % perRow) * (cardWidth + gap), 0);
      }
      const [first, second, third] = cards;
      if (perRow === 2) {
        expect(second.top).toBeCloseTo(first.top, 0);
        expect(second.height).toBeCloseTo(first.height, 0);
        expect(third.top).toBeCloseTo(first.top + first.height + gap, 0);
      } else {
        expect(second.top).toBeCloseTo(first.top + first.height + gap, 0);
        expect(third.top).toBeCloseTo(second.top + second.height + gap, 0);
      }
    }
  });

  it('Play opens the player and plays from the stored position; pausing stores the position and the speed is kept, both of which a reload reopens', async () => {
    // Long enough that a slow machine does not reach its end while the test looks at it.
    await library.seed(seededSarv({ id: 's1', title: 'Evening read', status: 'ready', parts: ['A.', 'B.', 'C.'], position: 1.2 }, sectionsOf(3, 10)));
    const page = await library.openLibrary({ hash: '#library' });
    await card(page, 'Evening read').getByRole('button', { name: 'Resume', exact: true }).click();
    await page.waitForFunction(() => !document.getElementById('audio').paused && document.getElementById('audio').currentTime > 1.3);
    expect(await page.evaluate(() => location.hash)).toBe('#sarv=s1');
    expect(await page.locator('#listen-view').isVisible()).toBe(true);
    expect(await page.locator('#playing-title').textContent()).toBe('Evening read');

    await page.locator('#play-toggle').click();
    await page.waitForFunction(() => document.getElementById('audio').paused);
    const pausedAt = (await audioState(page)).time;
    await expect.poll(async () => (await storedSarvs(page))[0].position).toBeCloseTo(pausedAt, 3);

    await page.locator('#speed').selectOption('1.5');
    expect(JSON.parse(await page.evaluate(() => localStorage.getItem('lumaro-preferences'))).speed).toBe('1.5');

    const reopened = await library.openLibrary({ hash: '#sarv=s1' });
    await reopened.waitForFunction(() => Number.isFinite(document.getElementById('audio').duration));
    await expect.poll(async () => (await audioState(reopened)).time).toBeCloseTo(pausedAt, 2);
    expect((await audioState(reopened)).paused).toBe(true);
    expect(await reopened.evaluate(() => [document.getElementById('speed').value, document.getElementById('audio').playbackRate])).toEqual(['1.5', 1.5]);
  });

  it('Remove asks the host first; removing the open sarv while it plays stops it and hides the player', async () => {
    await library.seed(
      seededSarv({ id: 'keep', title: 'Keep me', status: 'ready', created: 1 }, sectionsOf(1)),
      seededSarv({ id: 'gone', title: 'Remove me', status: 'ready', parts: ['A.', 'B.', 'C.'], created: 2 }, sectionsOf(3, 10)),
    );
    const page = await library.openLibrary({ hash: '#library' });
    await card(page, 'Remove me').getByRole('button', { name: 'Play', exact: true }).click();
    await page.waitForFunction(() => !document.getElementById('audio').paused);
    await page.locator('#library-link').click();

    // The fake host answers null until told otherwise: that counts as Cancel.
    await card(page, 'Remove me').getByRole('button', { name: 'Remove', exact: true }).click();
    await expect.poll(() => commandCalls(page, 'ask')).toHaveLength(1);
    expect(await shelfTitles(page)).toEqual(['Remove me', 'Keep me']);
    expect((await audioState(page)).paused).toBe(false);

    await answerCommand(page, 'ask', true);
    await card(page, 'Remove me').getByRole('button', { name: 'Remove', exact: true }).click();
    await expect.poll(() => shelfTitles(page)).toEqual(['Keep me']);
    expect(await commandCalls(page, 'ask')).toEqual([
      { message: 'Remove “Remove me” and its audio from this computer?', ok: 'Remove' },
      { message: 'Remove “Remove me” and its audio from this computer?', ok: 'Remove' },
    ]);
    expect(await audioState(page)).toEqual({ paused: true, time: 0, source: null });
    expect(await page.evaluate(() => document.getElementById('player-panel').hidden)).toBe(true);
    expect(await page.evaluate(() => document.getElementById('now-playing').hidden)).toBe(true);
    expect(Object.keys(await storedSarvs(page))).toHaveLength(1);
  });

  it('a stored title holding half a character reaches the question well-formed, and the sarv can be removed', async () => {
    await library.seed(seededSarv({ id: 'cut', title: 'Cut in half \uD83D', status: 'ready' }, sectionsOf(1)));
    const page = await library.openLibrary({ hash: '#library', answers: { ask: true } });
    await card(page, 'Cut in half').getByRole('button', { name: 'Remove', exact: true }).click();
    await expect.poll(() => shelfTitles(page)).toEqual([]);
    const [{ message }] = await commandCalls(page, 'ask');
    expect(message).toMatch(/^Remove “Cut in half \uFFFD” and its audio from this /);
  });

  it('Save text and Download save the text and the joined audio under safe names', async () => {
    await library.seed(seededSarv({ id: 'd1', title: 'Files: “a/b”', text: 'Spoken words.', status: 'ready', parts: ['A.', 'B.'] }, sectionsOf(2, 0.5)));
    const page = await library.openLibrary({ hash: '#library' });
    const [text] = await Promise.all([page.waitForEvent('download'), card(page, 'Files').getByRole('button', { name: 'Save text' }).click()]);
    expect(text.suggestedFilename()).toBe('Files ab.txt');
    expect(await readDownload(text)).toEqual(Buffer.from('Spoken words.'));

    await card(page, 'Files').getByRole('button', { name: 'Play', exact: true }).click();
    await page.waitForFunction(() => document.getElementById('download').getAttribute('href'));
    const [audio] = await Promise.all([page.waitForEvent('download'), page.locator('#download').click()]);
    expect(audio.suggestedFilename()).toBe('Files ab.wav');
    const bytes = await readDownload(audio);
    expect(bytes.subarray(0, 4).toString('latin1')).toBe('RIFF');
    expect(bytes.length).toBe(44 + 2 * 24000);
  });
});

async function readDownload(download) {
  const chunks = [];
  for await (const chunk of await download.createReadStream()) chunks.push(chunk);
  return Buffer.concat(chunks);
}
