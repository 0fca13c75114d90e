/**
 * The library page's frame in Chromium: host detection, the views and their focus, routing by
 * the hash, and the library reload when other pages change it.
 */
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { unreadableParts } from '../../tools/legacy-css/legacy-css.mjs';
import { appPagesOut } from '../support/app-pages.mjs';
import { seededSarv } from '../support/library-seed.mjs';
import { countShelfWorkerReads } from '../support/shelf-worker-reads.mjs';
import { useLibraryBrowser } from './library-setup.mjs';

const library = useLibraryBrowser();

/**
 * Waits until the page's first routing has shown a view with its heading focused, or the library
 * view of an empty library, whose heading is hidden with the shelf and cannot take the focus.
 */
async function firstViewShown(page) {
  await page.waitForFunction(
    () =>
      document.activeElement?.matches('h1, h2') ||
      (!document.getElementById('library-view').hidden && document.getElementById('shelf').hidden),
  );
}

/** Which view regions and links are shown, and which heading has the focus. */
function viewState(page) {
  return page.evaluate(() => {
    const shown = (id) => !document.getElementById(id).hidden;
    const focus = document.activeElement;
    return {
      hash: location.hash,
      create: shown('create-view'),
      library: shown('library-view'),
      listen: shown('listen-view'),
      reading: shown('reading-view'),
      libraryLink: shown('library-link'),
      newLink: shown('new-sarv-link'),
      focused: focus?.matches('.intro h1') ? 'intro' : focus?.matches('#shelf h2') ? 'shelf' : (focus?.tagName ?? null),
      tabIndex: focus?.tabIndex,
    };
  });
}

const newView = { create: true, library: false, listen: false, reading: false, libraryLink: true, newLink: false, focused: 'intro', tabIndex: -1 };
const libraryView = { create: false, library: true, listen: false, reading: false, libraryLink: false, newLink: true, focused: 'shelf', tabIndex: -1 };

/** A paused sarv of two parts whose record claims `completed` sections, none of them stored. */
const sarv = (id, completed) => seededSarv({ id, title: `Sarv ${id}`, text: 'One. Two.', parts: ['One.', 'Two.'], completed });

/** Stores the sarvs, then opens the page. */
async function openWithLibrary(sarvs, options) {
  await library.seed(...sarvs);
  return library.openLibrary(options);
}

describe('style sheet', () => {
  it('as built holds nothing the application\'s engine cannot read', () => {
    const assets = join(appPagesOut, 'assets');
    const sheets = readdirSync(assets).filter((name) => name.endsWith('.css'));
    expect(sheets.some((name) => name.startsWith('app-'))).toBe(true);
    for (const name of sheets) expect(unreadableParts(readFileSync(join(assets, name), 'utf8')), name).toEqual([]);
  });
});

/** WCAG relative luminance of a computed "rgb(r, g, b)" colour. */
function luminance(colour) {
  const [r, g, b] = colour.match(/[\d.]+/g).slice(0, 3).map((byte) => {
    const c = Number(byte) / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

const inside = (inner, outer) =>
  inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width && inner.y + inner.height <= outer.y + outer.height;

describe('emblem', () => {
  it('is a square of 64 units with rounded corners in the primary colour holding a dark cassette, a light label, a band and two reels', async () => {
    const page = await library.context.newPage();
    await page.goto(`${library.url}/sarv.svg`);
    const drawing = await page.evaluate(async () => {
      const svg = document.documentElement;
      const shapes = [...svg.querySelectorAll('rect, circle, ellipse, path, polygon')].map((shape) => {
        const style = getComputedStyle(shape);
        const { x, y, width, height } = shape.getBBox();
        return { tag: shape.localName, fill: style.fill, stroke: style.stroke, rx: shape.getAttribute('rx'), r: shape.getAttribute('r'), box: { x, y, width, height } };
      });
      // Drawn as a browser draws an icon: the rounded corners leave the very corner empty.
      const image = new Image();
      image.src = location.href;
      await image.decode();
      const canvas = document.createElementNS('http://www.w3.org/1999/xhtml', 'canvas');
      canvas.width = canvas.height = 64;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const pixel = (x, y) => [...context.getImageData(x, y, 1, 1).data];
      return {
        size: [svg.getAttribute('width'), svg.getAttribute('height'), svg.getAttribute('viewBox')],
        shapes,
        corner: pixel(0, 0),
        edge: pixel(32, 2),
      };
    });
    await page.close();

    const primary = 'rgb(186, 78, 43)';
    expect(drawing.size).toEqual(['64', '64', '0 0 64 64']);
    expect(drawing.corner[3]).toBe(0);
    expect(drawing.edge).toEqual([186, 78, 43, 255]);

    const [background, ...rest] = drawing.shapes;
    expect(background).toMatchObject({ tag: 'rect', rx: '12', fill: primary, box: { x: 0, y: 0, width: 64, height: 64 } });
    const cassetteAt = rest.findIndex((shape) => shape.fill !== 'none' && luminance(shape.fill) < 0.03);
    const cassette = rest[cassetteAt];
    expect(cassette.box.width * cassette.box.height).toBeGreaterThan(0.4 * 64 * 64);
    const afterCassette = rest.slice(cassetteAt + 1);
    const label = afterCassette.find((shape) => shape.fill !== 'none' && luminance(shape.fill) > 0.85);
    expect(inside(label.box, cassette.box)).toBe(true);
    const afterLabel = afterCassette.slice(afterCassette.indexOf(label) + 1);
    const band = afterLabel.find((shape) => shape.tag !== 'circle' && shape.fill === primary);
    expect(inside(band.box, label.box)).toBe(true);
    expect(band.box.width).toBeGreaterThanOrEqual(4 * band.box.height);

    const reels = drawing.shapes.filter((shape) => shape.tag === 'circle');
    expect(reels).toHaveLength(2);
    for (const reel of reels) {
      expect([reel.fill, reel.stroke]).toContain(primary);
      expect(inside(reel.box, label.box)).toBe(true);
    }
    const [left, right] = reels.map((reel) => reel.box).sort((a, b) => a.x - b.x);
    expect([right.width, right.y]).toEqual([left.width, left.y]);
    expect(left.x + right.x + right.width).toBeCloseTo(64, 5);
  });
});

describe('start-up', () => {
  it('in the application: data-platform set, the "new" view with the intro focused', async () => {
    const page = await library.openLibrary();
    await firstViewShown(page);
    expect(await page.evaluate(() => ({ ...document.documentElement.dataset }))).toMatchObject({ platform: 'mac', host: 'app' });
    expect(await viewState(page)).toEqual({ hash: '', ...newView });
    expect(await page.evaluate(() => document.querySelector('.brand').getAttribute('href'))).toBe('#library');
  });

  it('data-platform is set before any other start-up step: before the player takes the audio element', async () => {
    const page = await library.openLibrary({
      beforeLoad: () => {
        const listen = EventTarget.prototype.addEventListener;
        EventTarget.prototype.addEventListener = function (...args) {
          if (this instanceof HTMLAudioElement && !('platformAtFirstAudioListener' in window)) {
            window.platformAtFirstAudioListener = document.documentElement.dataset.platform ?? null;
          }
          return listen.apply(this, args);
        };
      },
    });
    await firstViewShown(page);
    expect(await page.evaluate(() => window.platformAtFirstAudioListener)).toBe('mac');
  });

  it('the style sheet knows the host from the first layout: in the application without the system font names of other systems', async () => {
    // Before the page's module runs: once the document is parsed, and the style sheet in.
    const fontAtParse = () =>
      document.addEventListener('readystatechange', () => {
        if (document.readyState !== 'interactive') return;
        const look = () => (window.fontAtParse = getComputedStyle(document.body).fontFamily);
        const sheet = document.querySelector('link[rel=stylesheet]');
        if (sheet.sheet) look();
        else sheet.addEventListener('load', look);
      });
    for (const inApp of [true, false]) {
      const page = await library.openLibrary({ inApp, beforeLoad: fontAtParse });
      await firstViewShown(page);
      const font = await page.evaluate(() => window.fontAtParse);
      expect(font.startsWith('Roboto, "Noto Sans", Arial, sans-serif'), `${inApp}: ${font}`).toBe(inApp);
      expect(font.includes('BlinkMacSystemFont'), `${inApp}: ${font}`).toBe(!inApp);
      await page.close();
    }
  });

  it('in a browser: no data-platform, the web-only parts shown and the tab-only key hint', async () => {
    const page = await library.openLibrary({ inApp: false });
    await firstViewShown(page);
    expect(await page.evaluate(() => document.documentElement.dataset.platform)).toBeUndefined();
    expect(await page.evaluate(() => getComputedStyle(document.querySelector('.install-help')).display)).not.toBe('none');
    expect(await page.evaluate(() => document.getElementById('api-key-hint').textContent)).toBe('Kept in this tab only. Sent only to your provider.');
  });
});

describe('storage', () => {
  it('that cannot be opened at start: the message as an error, the "new" view, and the page still usable', async () => {
    const page = await library.openLibrary({
      beforeLoad: () => {
        // The status line is the composer's; where the page has none yet, a bare one stands in,
        // added once the markup is parsed and before the page's module runs.
        document.addEventListener('readystatechange', () => {
          if (document.readyState !== 'interactive' || document.getElementById('message')) return;
          document.getElementById('create-view').append(Object.assign(document.createElement('p'), { id: 'message' }));
        });
        IDBFactory.prototype.open = () => {
          throw new DOMException('The user denied permission to access the database.', 'UnknownError');
        };
        Object.defineProperty(window, 'localStorage', {
          get() {
            throw new DOMException('Access is denied for this document.', 'SecurityError');
          },
        });
      },
    });
    await page.waitForFunction(() => document.getElementById('message').textContent !== '');
    expect(await page.evaluate(() => [document.getElementById('message').textContent, document.getElementById('message').className])).toEqual([
      'Browser storage is unavailable. Try a regular browser window with storage enabled.',
      'error',
    ]);
    expect(await viewState(page)).toMatchObject({ create: true, library: false, newLink: false });
    await page.click('#settings-open');
    await page.selectOption('#provider', 'deepinfra');
    expect(await page.evaluate(() => document.getElementById('cloud-settings').hidden)).toBe(false);
  });
});

describe('routing', () => {
  it.each([
    ['#library with an empty library', [], '#library', { ...libraryView, focused: 'BODY' }],
    ['#recording without a run\'s card, empty library', [], '#recording', newView],
    ['#recording without a run\'s card', [sarv('a', 1)], '#recording', libraryView],
    ['a sarv whose first section is not recorded', [sarv('a', 0)], '#sarv=a', libraryView],
    ['a sarv that is not there, empty library', [], '#read=gone', newView],
    ['a malformed escape', [sarv('a', 1)], '#read=%E0%A4%A', libraryView],
    ['garbage', [], '#%%x=', newView],
    ['no hash with sarvs', [sarv('a', 1)], '', libraryView],
  ])('%s', async (_, records, hash, expected) => {
    const page = records.length ? await openWithLibrary(records, { hash }) : await library.openLibrary({ hash });
    await firstViewShown(page);
    expect(await viewState(page)).toEqual({ hash, ...expected });
  });

  it('links change the hash and show their view; New sarv with a modifier is left to the browser', async () => {
    const page = await openWithLibrary([sarv('a', 1)], { hash: '#library' });
    await firstViewShown(page);
    await page.click('#new-sarv-link');
    expect(await viewState(page)).toEqual({ hash: '#new', ...newView });
    await page.click('#library-link');
    await page.waitForFunction(() => location.hash === '#library');
    expect(await viewState(page)).toEqual({ hash: '#library', ...libraryView });

    const opened = page.context().waitForEvent('page');
    await page.click('#new-sarv-link', { modifiers: ['Shift'] });
    await (await opened).close();
    expect(await viewState(page)).toMatchObject({ hash: '#library', library: true, create: false });
  });

  it('shows the view again when the hash changes by hand or by history', async () => {
    const page = await library.openLibrary();
    await firstViewShown(page);
    await page.evaluate(() => (location.hash = '#library'));
    await page.waitForFunction(() => !document.getElementById('library-view').hidden);
    await page.goBack();
    await page.waitForFunction(() => !document.getElementById('create-view').hidden);
    expect(await viewState(page)).toEqual({ hash: '', ...newView });
  });
});

describe('library changes from other pages', () => {
  it('a burst of five "changed" messages within 150 ms of each other reloads once, 150 ms after the last', async () => {
    const page = await library.openLibrary({
      beforeLoad: [
        countShelfWorkerReads,
        () => {
          // Every library load reads the "articles" store, on the page or by asking the shelf
          // worker; count those reads and the messages heard.
          window.libraryReads = 0;
          window.messagesHeard = 0;
          const transaction = IDBDatabase.prototype.transaction;
          IDBDatabase.prototype.transaction = function (stores, mode, ...rest) {
            if (String(stores) === 'articles' && (mode ?? 'readonly') === 'readonly') window.libraryReads += 1;
            return transaction.call(this, stores, mode, ...rest);
          };
          new BroadcastChannel('library').onmessage = () => (window.messagesHeard += 1);
        },
      ],
    });
    await firstViewShown(page);
    const other = await library.context.newPage();
    await other.goto(`${library.url}/sarv.svg`);
    await library.pauseClock(page);
    const readsAtStart = await page.evaluate(() => window.libraryReads);

    for (let message = 1; message <= 5; message += 1) {
      await other.evaluate(() => new BroadcastChannel('library').postMessage('changed'));
      await page.waitForFunction((count) => window.messagesHeard === count, message);
      await library.context.clock.runFor(message < 5 ? 140 : 149);
    }
    expect(await page.evaluate(() => window.libraryReads)).toBe(readsAtStart);
    await library.context.clock.runFor(1);
    await page.waitForFunction((count) => window.libraryReads === count, readsAtStart + 1);
    await library.context.clock.runFor(1000);
    expect(await page.evaluate(() => window.libraryReads)).toBe(readsAtStart + 1);
    await other.close();
  });
});
