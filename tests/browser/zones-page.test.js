/**
 * The built zones overlay in Chromium, driven by a recorded fake host: the
 * targets, their places, the active mark and the fades.
 */
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { buildAppPages, startAppPagesSite } from '../support/app-pages.mjs';
import { launchChromium } from '../support/chromium.mjs';
import { fireHostEvent, installFakeHost } from '../support/fake-host.mjs';

const bottom = { zone: 'bottom', x: 360, y: 540, width: 64, height: 32 };
const left = { zone: 'left', x: 10, y: 280, width: 64, height: 32 };
const right = { zone: 'right', x: 726, y: 280, width: 64, height: 32 };

let site;
let browser;
let page;

beforeAll(async () => {
  buildAppPages();
  site = await startAppPagesSite();
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
  await site?.close();
});
afterEach(async () => {
  expect(page.pageErrors).toEqual([]);
  expect(await page.evaluate(() => window.fakeHost.calls), 'the overlay invokes no commands').toEqual([]);
  await page.close();
});

async function openZones() {
  page = await browser.context.newPage();
  page.pageErrors = [];
  page.on('pageerror', (error) => page.pageErrors.push(error));
  await page.setViewportSize({ width: 800, height: 600 });
  await installFakeHost(page);
  await page.goto(`${site.url}/zones.html`);
}

/**
 * The targets as drawn: place, mark, opacity and whether a fade is running. Given an event, read
 * in the same task as the page handles it: a fade of 160 ms can be over before a later read on a
 * busy machine, but no animation frame passes within one task.
 */
const drawn = (...event) =>
  page.evaluate(([name, payload]) => {
    if (name !== undefined && window.fakeHost.fire(name, payload) === 0) throw new Error(`The page does not listen to "${name}".`);
    return {
      dragging: document.body.classList.contains('dragging'),
      fading: document.getAnimations().length > 0,
      targets: [...document.querySelectorAll('.target')].map((target) => {
        const { x, y, width, height } = target.getBoundingClientRect();
        return { x, y, width, height, active: target.classList.contains('active'), opacity: getComputedStyle(target).opacity };
      }),
    };
  }, event);

const settled = () => page.waitForFunction(() => document.getAnimations().length === 0);

describe('zones overlay', () => {
  it('draws the targets 2 px inside their rectangles at once on the first drag, fades them out and in later', async () => {
    await openZones();
    expect(await page.evaluate(() => document.body.children.length)).toBe(0);
    await fireHostEvent(page, 'zones-hide');
    expect(await drawn()).toEqual({ dragging: false, fading: false, targets: [] });

    await fireHostEvent(page, 'zones', { targets: [bottom, left, right], active: 'left' });
    expect(await drawn()).toEqual({
      dragging: true,
      fading: false,
      targets: [
        { x: 362, y: 542, width: 60, height: 28, active: false, opacity: '1' },
        { x: 12, y: 282, width: 60, height: 28, active: true, opacity: '1' },
        { x: 728, y: 282, width: 60, height: 28, active: false, opacity: '1' },
      ],
    });

    expect(await drawn('zones-hide')).toMatchObject({ dragging: false, fading: true });
    await settled();
    expect((await drawn()).targets.map((target) => target.opacity)).toEqual(['0', '0', '0']);

    expect(await drawn('zones', { targets: [bottom, left, right], active: 'bottom' })).toMatchObject({ dragging: true, fading: true });
    await settled();
    expect((await drawn()).targets.map(({ active, opacity }) => ({ active, opacity }))).toEqual([
      { active: true, opacity: '1' },
      { active: false, opacity: '1' },
      { active: false, opacity: '1' },
    ]);
    expect(await page.evaluate(() => document.querySelectorAll('.target').length)).toBe(3);
  });

  it('an active zone that is not listed marks nothing; a zone missing later keeps its place and mark', async () => {
    await openZones();
    await fireHostEvent(page, 'zones', { targets: [bottom, left], active: 'top' });
    expect((await drawn()).targets.map((target) => target.active)).toEqual([false, false]);

    await fireHostEvent(page, 'zones', { targets: [bottom, left], active: 'left' });
    await fireHostEvent(page, 'zones', { targets: [{ ...bottom, x: 100, y: 50 }], active: 'bottom' });
    const { targets } = await drawn();
    expect(targets[0]).toMatchObject({ x: 102, y: 52, active: true });
    expect(targets[1]).toMatchObject({ x: 12, y: 282, active: true });
  });

  it('a payload without targets only shows the overlay state', async () => {
    await openZones();
    await fireHostEvent(page, 'zones', null);
    await fireHostEvent(page, 'zones', { active: 'left' });
    expect(await drawn()).toEqual({ dragging: true, fading: false, targets: [] });
  });
});
