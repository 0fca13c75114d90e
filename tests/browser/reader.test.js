// The reader in Chromium: the library page's reading markup and style sheet, real section WAVs on
// a real audio element, and a recorded stand-in for Document Picture-in-Picture (this Chromium
// has the real one, the application's engine has none).
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { startPipelineBrowser } from '../support/pipeline-page.mjs';

let browser;
const opened = [];
beforeAll(async () => {
  browser = await startPipelineBrowser();
});
afterAll(() => browser?.close());
afterEach(async () => {
  for (const page of opened.splice(0)) {
    expect(page.pageErrors).toEqual([]);
    await page.close();
  }
});

/** A page with the reader mounted as `window.r` and the fixture's helpers as `window.fixture`. */
async function readerPage({ floating = 'none', viewport = { width: 800, height: 600 } } = {}) {
  const page = await browser.openPage('reader.html');
  opened.push(page);
  await page.setViewportSize(viewport);
  await page.waitForFunction(() => window.fixture);
  await page.evaluate(async (floating) => {
    window.r = await window.fixture.mount({ floating });
  }, floating);
  return page;
}

const threeSections = {
  id: 'a',
  title: 'Three',
  text: 'One two.\n\nThree four five.  Six.\n',
  source: '',
  parts: ['One two.', 'Three four five.', 'Six.'],
};

describe('reading highlighter', () => {
  it('times only the sections stored from the first, and the next ones once the gap is filled', async () => {
    const page = await readerPage();
    const steps = await page.evaluate(async (record) => {
      const { chunk, loadAudio, seekTo, marks } = window.fixture;
      const stored = [chunk(0, 1), chunk(1, 1), chunk(2, 1)];
      await loadAudio(stored);
      window.r.reader.set(record, [stored[0], stored[2]]);
      const text = document.getElementById('reading-text');
      const steps = { text: text.textContent, spans: [...text.children].map((span) => span.textContent) };
      await seekTo(0.5);
      steps.inFirst = marks();
      await seekTo(1.5);
      steps.inMissing = marks();
      window.r.reader.update(stored);
      steps.afterUpdate = marks();
      await seekTo(1);
      steps.atFirstEnd = marks();
      await seekTo(2.5);
      steps.inLast = marks();
      return steps;
    }, threeSections);

    expect(steps.text).toBe(threeSections.text);
    expect(steps.spans).toEqual(threeSections.parts);
    expect(steps.inFirst).toEqual(['One two.']);
    expect(steps.inMissing).toEqual([]);
    expect(steps.afterUpdate).toEqual(['Three four five.']);
    expect(steps.atFirstEnd).toEqual(['Three four five.']);
    expect(steps.inLast).toEqual(['Six.']);
  });

  it.each([
    ['a changed character', { parts: ['One two.', 'Three for five.', 'Six.'] }],
    ['no parts', { parts: undefined }],
  ])('%s: the whole text plainly, nothing marked', async (_, change) => {
    const page = await readerPage();
    const shown = await page.evaluate(async (record) => {
      const { chunk, loadAudio, seekTo, marks } = window.fixture;
      const stored = [chunk(0, 1), chunk(1, 1), chunk(2, 1)];
      await loadAudio(stored);
      window.r.reader.set(record, stored);
      await seekTo(0.5);
      const text = document.getElementById('reading-text');
      return { text: text.textContent, elements: text.children.length, marks: marks() };
    }, { ...threeSections, ...change });
    expect(shown).toEqual({ text: threeSections.text, elements: 0, marks: [] });
  });

  it('marks single words where the timings fit, nothing between words, and the section where one is missing', async () => {
    const page = await readerPage();
    const steps = await page.evaluate(async () => {
      const { chunk, loadAudio, seekTo, marks } = window.fixture;
      const record = { title: 'Words', text: 'Alpha  beta gamma.\nDelta epsilon.', parts: ['Alpha beta gamma.', 'Delta epsilon.'] };
      const stored = [chunk(0, 1, [[0, 0.2], [0.3, 0.5], [0.6, 0.9]]), chunk(1, 1, [[0, 0.5]])];
      await loadAudio(stored);
      window.r.reader.set(record, stored);
      const steps = { text: document.getElementById('reading-text').textContent };
      for (const time of [0.1, 0.25, 0.35, 0.95, 1.2]) {
        await seekTo(time);
        steps[time] = marks();
      }
      return steps;
    });
    expect(steps.text).toBe('Alpha  beta gamma.\nDelta epsilon.');
    expect(steps[0.1]).toEqual(['Alpha']);
    expect(steps[0.25]).toEqual([]);
    expect(steps[0.35]).toEqual(['beta']);
    expect(steps[0.95]).toEqual([]);
    expect(steps[1.2]).toEqual(['Delta epsilon.']);
  });

  it('takes the mark away when the audio ends and brings it back after seeking back', async () => {
    const page = await readerPage();
    const steps = await page.evaluate(async (record) => {
      const { chunk, loadAudio, seekTo, marks } = window.fixture;
      const { audio, reader } = window.r;
      const stored = [chunk(0, 1), chunk(1, 1), chunk(2, 0.5)];
      await loadAudio(stored);
      reader.set(record, stored);
      await seekTo(2.3);
      const ended = new Promise((resolve) => audio.addEventListener('ended', resolve, { once: true }));
      await audio.play();
      const steps = { playing: marks() };
      await ended;
      steps.ended = marks();
      await seekTo(0.5);
      steps.back = marks();
      return steps;
    }, threeSections);
    expect(steps).toEqual({ playing: ['Six.'], ended: [], back: ['One two.'] });
  });

  it('follows the audio frame by frame only while it plays, and not after the reader is cleared', async () => {
    const page = await readerPage();
    const counts = await page.evaluate(async (record) => {
      const { chunk, loadAudio, seekTo, marks } = window.fixture;
      const { audio, reader } = window.r;
      let frames = 0;
      const requestFrame = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (step) => {
        frames++;
        return requestFrame(step);
      };
      const stored = [chunk(0, 1), chunk(1, 1), chunk(2, 1)];
      await loadAudio(stored);
      reader.set(record, stored);
      await seekTo(0.8);
      const settle = () => new Promise((resolve) => setTimeout(resolve, 300));
      const counts = { paused: frames };
      await settle();
      counts.pausedLater = frames;
      await audio.play();
      await new Promise((resolve) => {
        const check = () => (marks()[0] === 'Three four five.' ? resolve() : requestFrame(check));
        check();
      });
      counts.movedAt = audio.currentTime;
      audio.pause();
      await settle();
      counts.afterPause = frames;
      await settle();
      counts.afterPauseLater = frames;
      await audio.play();
      await settle();
      reader.clear();
      counts.cleared = frames;
      await settle();
      counts.clearedLater = frames;
      audio.pause();
      return counts;
    }, threeSections);
    expect(counts.pausedLater - counts.paused).toBeLessThanOrEqual(1);
    expect(counts.movedAt).toBeGreaterThanOrEqual(1);
    expect(counts.afterPauseLater).toBe(counts.afterPause);
    expect(counts.clearedLater).toBe(counts.cleared);
  });

  it('update with the same chunks changes nothing', async () => {
    const page = await readerPage();
    const changes = await page.evaluate(async (record) => {
      const { chunk, loadAudio, seekTo } = window.fixture;
      const stored = [chunk(0, 1, [[0, 0.4], [0.5, 0.9]]), chunk(1, 1), chunk(2, 1)];
      await loadAudio(stored);
      window.r.reader.set(record, stored);
      await seekTo(0.2);
      const observer = new MutationObserver(() => {});
      observer.observe(document.getElementById('reading-text'), { subtree: true, childList: true, attributes: true, characterData: true });
      window.r.reader.update(stored);
      window.r.reader.update([...stored]);
      const records = observer.takeRecords();
      return records.length;
    }, threeSections);
    expect(changes).toBe(0);
  });
});

describe('keeping the mark in view', () => {
  /** Sixty one-line sections, then one section far taller than the window, then a last line. */
  const longRecord = (() => {
    const parts = Array.from({ length: 60 }, (_, i) => `Line ${i} of the text.`);
    parts.push(Array.from({ length: 1500 }, (_, i) => `word${i}`).join(' '));
    parts.push('The end.');
    return { title: 'Long', text: parts.join('\n\n'), parts, source: '' };
  })();

  it('scrolls up to 12 px below the top, down to the band bottom, and not inside a tall mark that overlaps the band', async () => {
    const page = await readerPage();
    const seen = await page.evaluate(async (record) => {
      const { chunk, loadAudio, seekTo } = window.fixture;
      const stored = record.parts.map((_, index) => chunk(index, 1));
      await loadAudio(stored);
      window.r.reader.set(record, stored);
      const player = document.getElementById('reading-player');
      const box = () => document.querySelector('.reading-current').getBoundingClientRect();
      const seen = {};
      window.scrollTo({ top: 0, behavior: 'instant' });
      await seekTo(40.5);
      seen.below = { bottom: box().bottom, bandBottom: Math.min(innerHeight, player.getBoundingClientRect().top) - 12, scrollY };
      await seekTo(2.5);
      seen.above = { top: box().top };
      const sectionTop = document.getElementById('reading-text').children[60].getBoundingClientRect().top + scrollY;
      window.scrollTo({ top: sectionTop - 100, behavior: 'instant' });
      const before = scrollY;
      await seekTo(60.5);
      seen.tallOverlapping = { before, after: scrollY, height: box().height, innerHeight };
      window.scrollTo({ top: 0, behavior: 'instant' });
      await seekTo(59.5);
      await seekTo(60.5);
      seen.tallBelow = { top: box().top };
      return seen;
    }, longRecord);
    expect(seen.below.scrollY).toBeGreaterThan(0);
    expect(seen.below.bottom).toBeCloseTo(seen.below.bandBottom, 0);
    expect(seen.above.top).toBeCloseTo(12, 0);
    expect(seen.tallOverlapping.height).toBeGreaterThan(seen.tallOverlapping.innerHeight);
    expect(seen.tallOverlapping.after).toBe(seen.tallOverlapping.before);
    expect(seen.tallBelow.top).toBeCloseTo(12, 0);
  });

  it('keeps the mark and the scroll position where they are while the player swaps in the next sections', async () => {
    const page = await readerPage();
    const seen = await page.evaluate(async (record) => {
      const { chunk, SarvPlayer, marks } = window.fixture;
      const { audio, reader } = window.r;
      const player = new SarvPlayer(audio);
      const stored = record.parts.slice(0, 41).map((_, index) => chunk(index, 1));
      reader.set(record, stored);
      await player.open(stored.map((section) => section.blob), { done: false, position: 40.3, autoplay: true });
      await new Promise((resolve) => audio.addEventListener('bufferchange', () => player.waiting && resolve()));
      const before = scrollY;

      const seen = { before, lowest: before, marks: [] };
      addEventListener('scroll', () => (seen.lowest = Math.min(seen.lowest, scrollY)));
      new MutationObserver(() => seen.marks.push(...marks())).observe(document.getElementById('reading-text'), { attributes: true, subtree: true });
      const more = [...stored, chunk(41, 1)];
      reader.update(more);
      await player.update(more.map((section) => section.blob), false);
      await new Promise((resolve) => {
        const check = () => marks()[0] === 'Line 41 of the text.' && resolve();
        audio.addEventListener('timeupdate', check);
        check();
      });
      return seen;
    }, longRecord);
    expect(seen.before).toBeGreaterThan(0);
    expect(seen.marks).not.toContain('Line 0 of the text.');
    expect(seen.lowest).toBeGreaterThanOrEqual(seen.before);
  });
});

describe('reader view', () => {
  it.each([
    ['ftp://example.org/a', null],
    ['https://user@example.org/a', null],
    ['', null],
    ['https://example.org/a b', 'https://example.org/a%20b'],
  ])('source %j: both original links show %s', async (source, expected) => {
    const page = await readerPage();
    const links = await page.evaluate(async ({ record, source }) => {
      const { reader } = window.r;
      reader.set({ ...record, source: 'https://example.org/earlier' }, []);
      document.getElementById('reading-status').textContent = 'An earlier failure';
      reader.set({ ...record, source }, []);
      return {
        links: [...document.querySelectorAll('[data-original]')].map((link) => ({ hidden: link.hidden, href: link.getAttribute('href') })),
        title: document.getElementById('reading-title').textContent,
        status: document.getElementById('reading-status').textContent,
      };
    }, { record: threeSections, source });
    const shown = expected === null ? { hidden: true, href: null } : { hidden: false, href: expected };
    expect(links).toEqual({ links: [shown, shown], title: 'Three', status: '' });
  });
});

describe('compact player', () => {
  it('is disabled until the element has a duration, then seeks within the audio', async () => {
    const page = await readerPage();
    const steps = await page.evaluate(async () => {
      const { chunk, loadAudio, seekTo, compactControls: controls } = window.fixture;
      const { audio, reader } = window.r;
      reader.set({ title: 'Sixty', text: 'A minute.', parts: ['A minute.'] }, []);
      const root = document.querySelector('#reading-player .compact-sarv-player');
      const click = (selector) => root.querySelector(selector).click();
      const steps = { empty: controls() };
      await loadAudio([chunk(0, 60)]);
      steps.loaded = controls();
      await seekTo(10);
      click('[data-back]');
      steps.back = audio.currentTime;
      await seekTo(55);
      click('[data-forward]');
      steps.forward = audio.currentTime;
      steps.atEnd = controls();
      const slider = root.querySelector('input[type=range]');
      slider.value = '30.5';
      slider.dispatchEvent(new Event('input'));
      steps.slid = audio.currentTime;
      return steps;
    });
    expect(steps.empty).toEqual({ disabled: [true, true, true, true], toggle: 'Play', toggleName: 'Play Sixty', max: '1', valueText: '0:00 of 0:00', time: '0:00 / 0:00' });
    expect(steps.loaded).toMatchObject({ disabled: [false, false, false, false], max: '60', time: '0:00 / 1:00' });
    expect(steps.back).toBe(0);
    expect(steps.forward).toBe(60);
    expect(steps.atEnd).toMatchObject({ valueText: '1:00 of 1:00', time: '1:00 / 1:00' });
    expect(steps.slid).toBeCloseTo(30.5, 3);
  });

  it('plays and pauses; a refused play shows in the status line and leaves the transport usable', async () => {
    const page = await readerPage();
    const steps = await page.evaluate(async () => {
      const { chunk, loadAudio, compactControls: controls } = window.fixture;
      const { audio, reader } = window.r;
      reader.set({ title: 'Ten', text: 'Ten seconds.', parts: ['Ten seconds.'] }, []);
      await loadAudio([chunk(0, 10)]);
      const toggle = document.querySelector('#reading-player [data-toggle]');
      const status = document.getElementById('reading-status');
      const steps = {};
      const playing = new Promise((resolve) => audio.addEventListener('play', resolve, { once: true }));
      toggle.click();
      await playing;
      steps.playing = controls();
      const paused = new Promise((resolve) => audio.addEventListener('pause', resolve, { once: true }));
      toggle.click();
      await paused;
      steps.paused = controls();
      audio.play = () => Promise.reject(new DOMException('The play was refused.', 'NotAllowedError'));
      toggle.click();
      await new Promise((resolve) => setTimeout(resolve, 0));
      steps.refused = { status: status.textContent, ...controls() };
      audio.play = () => Promise.reject(new Error(''));
      toggle.click();
      await new Promise((resolve) => setTimeout(resolve, 0));
      steps.refusedQuietly = status.textContent;
      return steps;
    });
    expect(steps.playing).toMatchObject({ toggle: 'Pause', toggleName: 'Pause Ten' });
    expect(steps.paused).toMatchObject({ toggle: 'Play', toggleName: 'Play Ten' });
    expect(steps.refused).toMatchObject({ status: 'The play was refused.', toggle: 'Play', disabled: [false, false, false, false] });
    expect(steps.refusedQuietly).toBe('Could not open the player.');
  });

  it('reads Pause while the sarv player waits for more sections, although the element is paused', async () => {
    const page = await readerPage();
    const waiting = await page.evaluate(async () => {
      const { chunk, SarvPlayer } = window.fixture;
      const { audio, reader } = window.r;
      const player = new SarvPlayer(audio);
      reader.set({ title: 'Short', text: 'Short.', parts: ['Short.'] }, []);
      await player.open([chunk(0, 0.3).blob], { done: false, autoplay: true });
      await new Promise((resolve) => audio.addEventListener('bufferchange', () => player.waiting && resolve()));
      return { paused: audio.paused, toggle: document.querySelector('#reading-player [data-toggle]').textContent };
    });
    expect(waiting).toEqual({ paused: true, toggle: 'Pause' });
  });

  it.each([
    [800, 'one line'],
    [340, 'the slider on a second line'],
  ])('at %s px wide the reader shows %s', async (width) => {
    const page = await readerPage({ viewport: { width, height: 600 } });
    const rows = await page.evaluate(() => {
      window.r.reader.set({ title: 'T', text: 'T.', parts: ['T.'] }, []);
      const root = document.querySelector('#reading-player .compact-sarv-player');
      const top = (selector) => Math.round(root.querySelector(selector).getBoundingClientRect().top);
      return { toggle: top('[data-toggle]'), time: top('[data-time]'), slider: top('input'), titleShown: root.querySelector('.compact-title').getClientRects().length > 0 };
    });
    expect(rows.titleShown).toBe(false);
    if (width >= 360) expect(Math.abs(rows.slider - rows.toggle)).toBeLessThan(12);
    else expect(rows.slider).toBeGreaterThan(rows.toggle + 12);
    expect(Math.abs(rows.time - rows.toggle)).toBeLessThan(12);
  });
});

describe('floating player', () => {
  it('stays hidden where the engine has no Document Picture-in-Picture', async () => {
    const page = await readerPage({ floating: 'none' });
    expect(await page.isHidden('#float-player')).toBe(true);
  });

  it('opens one window at a time in the current appearance, and the reader plays on when it is closed', async () => {
    const page = await readerPage({ floating: 'stub' });
    await page.evaluate(async (record) => {
      const { chunk, loadAudio } = window.fixture;
      await loadAudio([chunk(0, 60)]);
      document.documentElement.setAttribute('data-theme', 'dark');
      window.r.reader.set(record, []);
    }, threeSections);
    await page.click('#float-player');
    await page.click('#float-player');
    await page.waitForFunction(() => window.r.float.windows.length === 2 && window.r.float.windows[1].document.body.children.length > 0);
    const floating = await page.evaluate(() => {
      const { float, audio } = window.r;
      document.documentElement.setAttribute('data-theme', 'light');
      const [first, second] = float.windows;
      const doc = second.document;
      doc.querySelector('[data-forward]').click();
      return {
        requests: float.requests,
        firstClosed: first.closed,
        title: doc.title,
        theme: doc.documentElement.getAttribute('data-theme'),
        bodyClass: doc.body.className,
        sheets: [...doc.querySelectorAll('link[rel=stylesheet]')].map((link) => link.href),
        pageSheets: [...document.querySelectorAll('link[rel=stylesheet]')].map((link) => link.href),
        playerTitle: doc.querySelector('.compact-sarv-player .compact-title strong').textContent,
        afterForward: audio.currentTime,
      };
    });
    expect(floating.requests).toEqual([{ width: 380, height: 215 }, { width: 380, height: 215 }]);
    expect(floating.firstClosed).toBe(true);
    expect(floating).toMatchObject({ title: 'Quillo', theme: 'dark', bodyClass: 'floating-sarv-body', playerTitle: 'Three', afterForward: 15 });
    expect(floating.sheets).toEqual(floating.pageSheets);

    const afterClose = await page.evaluate(async () => {
      const { float, audio } = window.r;
      float.windows[1].close();
      await new Promise((resolve) => setTimeout(resolve, 100));
      document.querySelector('#reading-player [data-forward]').click();
      return audio.currentTime;
    });
    expect(afterClose).toBe(30);
    await page.click('#float-player');
    expect(await page.evaluate(() => window.r.float.windows.filter((opened) => !opened.closed).length)).toBe(1);

    // Another sarv in the reader, or none, closes the window.
    expect(await page.evaluate((record) => {
      window.r.reader.set({ ...record, title: 'Other' }, []);
      return window.r.float.windows.every((opened) => opened.closed);
    }, threeSections)).toBe(true);
  });

  it('shows a refused window in the status line; without a sarv the button asks for nothing', async () => {
    const page = await readerPage({ floating: 'stub' });
    await page.click('#float-player');
    expect(await page.evaluate(() => window.r.float.requests.length)).toBe(0);
    await page.evaluate((record) => {
      window.r.float.refusal = new DOMException('Opening requires a user gesture.', 'NotAllowedError');
      window.r.reader.set(record, []);
    }, threeSections);
    await page.click('#float-player');
    await expect.poll(() => page.textContent('#reading-status')).toBe('Opening requires a user gesture.');
  });
});
