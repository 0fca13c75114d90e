/**
 * Readings in the built pill page with the tiny voice and a recorded fake
 * host: the stored sarv, playback from the first section, a reading replaced
 * by the next "speak", an engine failure, the speed cycle, the track and the
 * busy reports on a controlled clock.
 */
import { describe, expect, it } from 'vitest';
import { planSections } from '../../web/pipeline/sections/section-planning.js';
import { commandCalls, fireHostEvent, loggedLines } from '../support/fake-host.mjs';
import { usePillBrowser, pillShows, pillState, storedSarvs, voiceWarmed } from './pill-setup.mjs';

const stoppedText = 'Stopped. Completed sections are saved.';
const voiceError = 'Could not run the voice on this device. Try again or connect a provider.';
const sizes = { idle: { width: 64, height: 32 }, busy: { width: 220, height: 32 }, player: { width: 292, height: 36 } };

/** A text of several sections: each sentence is about 60 characters. */
const sentences = (count, topic) =>
  Array.from({ length: count }, (_, i) => `${topic} sentence number ${i + 1} goes on for a little while here.`).join(' ');

const pills = usePillBrowser();
let page;

async function warmPill(options) {
  page = await pills.openPill(options);
  await voiceWarmed(page);
  await pillShows(page, 'idle');
  return page;
}

const sarvTitled = async (title) => (await storedSarvs(page)).find((record) => record.title === title);
const untilSarv = (title, expected) => expect.poll(() => sarvTitled(title), { timeout: 30_000 }).toMatchObject(expected);
const audioState = () =>
  page.evaluate(() => {
    const audio = document.getElementById('audio');
    return { time: audio.currentTime, duration: audio.duration, rate: audio.playbackRate, paused: audio.paused };
  });

describe('a reading in the pill', () => {
  it('records and plays a one-section text, stores it ready, and goes idle 1500 ms after the end', async () => {
    await warmPill();
    await page.evaluate(() => {
      const audio = document.getElementById('audio');
      audio.addEventListener('playing', () => (window.played = true));
      audio.addEventListener('ended', () => (window.ended = true));
    });
    // The audio plays in real time while the page's timers wait for the clock, so the linger
    // after the end is measured from where the clock stands.
    await pills.pauseClock(page);
    await fireHostEvent(page, 'capture-started');
    await fireHostEvent(page, 'speak', { text: 'Hello there.', title: 'Greeting', source: null });
    await page.waitForFunction(() => window.ended, null, { timeout: 20_000 });
    expect(await page.evaluate(() => window.played)).toBe(true);
    await pills.clock.runFor(1499);
    expect((await pillState(page)).mode).toBe('player');
    await pills.clock.runFor(1);
    await pillShows(page, 'idle', '');

    const timeline = await page.evaluate(() => window.pillTimeline);
    expect(timeline.slice(timeline.indexOf('busy|Reading selection…'))).toEqual([
      'busy|Reading selection…',
      'busy|Recording…',
      'player|',
      'idle|',
    ]);
    expect((await commandCalls(page, 'resize_pill')).slice(2)).toEqual([sizes.busy, sizes.player, sizes.idle]);

    const record = await sarvTitled('Greeting');
    expect(record).toMatchObject({
      text: 'Hello there.', source: '', provider: 'local', voice: 'af_heart', voiceName: 'Heart',
      parts: ['Hello there.'], completed: 1, savedCount: 1, position: 0, status: 'ready', error: '', sections: [0],
    });
    expect(record).not.toHaveProperty('model');
    expect(record.duration).toBeGreaterThan(0);
    const lines = await loggedLines(page);
    expect(lines).toContain('speak: 12 chars');
    expect(lines).toContainEqual(expect.stringMatching(/^section 1\/1 wasm \d+ms$/));
  });

  it('a second "speak" while recording marks the first record paused; its section in progress is dropped', async () => {
    const first = sentences(8, 'First');
    const firstParts = planSections(first);
    expect(firstParts.length).toBeGreaterThanOrEqual(3);
    await warmPill();
    // The second text arrives while the first reading waits for its second section.
    await page.evaluate((secondPart) => {
      window.onVoiceRequest = (text) => {
        if (text !== secondPart) return;
        setTimeout(() => window.fakeHost.fire('speak', { text: 'Second text.', title: 'Second', source: 'https://example.com/b' }));
      };
    }, firstParts[1]);
    await fireHostEvent(page, 'speak', { text: first, title: 'First', source: 'https://example.com/a' });

    await untilSarv('Second', { status: 'ready', sections: [0], source: 'https://example.com/b' });
    await untilSarv('First', { status: 'paused', error: stoppedText, sections: [0], completed: 1, source: 'https://example.com/a' });
    expect(await page.evaluate(() => window.voiceRequests.slice(1))).toEqual([firstParts[0], firstParts[1], 'Second text.']);
    expect(await page.evaluate(() => document.getElementById('track').title)).toBe('Second');
  });

  it('an unreadable "speak" right after a readable one stops the first before it records and leaves busy mode', async () => {
    await warmPill();
    await pills.pauseClock(page);
    await page.evaluate(() => {
      window.fakeHost.fire('speak', { text: 'Cut short.', title: 'Cut short', source: null });
      window.fakeHost.fire('speak', { text: '', title: 'Nothing', source: null });
    });
    await untilSarv('Cut short', { status: 'paused', error: stoppedText, sections: [] });
    expect(await page.evaluate(() => window.pillTimeline.at(-1))).toBe("message|Couldn't record this text.");
    await pills.clock.runFor(4000);
    expect(await page.evaluate(() => window.pillTimeline.slice(-2))).toEqual(["message|Couldn't record this text.", 'idle|']);
    expect(await page.evaluate(() => window.voiceRequests)).toEqual(['Ready.']);
  });

  it('an engine failure on the third section keeps two sections, pauses the record with the text and shows it for 4000 ms', async () => {
    const text = sentences(16, 'Failing');
    const parts = planSections(text);
    expect(parts.length).toBeGreaterThanOrEqual(4);
    await warmPill();
    await page.evaluate((third) => (window.voiceFault = third), parts[2]);
    await pills.pauseClock(page);
    await fireHostEvent(page, 'speak', { text, title: 'Failing', source: null });
    await pillShows(page, 'message', voiceError, 20_000);

    await untilSarv('Failing', { status: 'paused', error: voiceError, sections: [0, 1], completed: 2 });
    expect(await loggedLines(page)).toContain(`speak failed: ${voiceError}`);
    expect(await page.evaluate(() => document.getElementById('audio').hasAttribute('src'))).toBe(false);
    await pills.clock.runFor(3999);
    expect(await page.evaluate(() => document.getElementById('pill').dataset.mode)).toBe('message');
    await pills.clock.runFor(1);
    expect(await page.evaluate(() => window.pillTimeline.at(-1))).toBe('idle|');
    expect(await page.evaluate(() => window.voiceRequests.slice(1))).toEqual(parts.slice(0, 3));
  });
});

describe('the pill transport', () => {
  it('plays at a stored 1.5 from the first section and after reloads; a track click beyond the recorded part; speed and back', async () => {
    const text = sentences(40, 'Speed');
    await warmPill({ speed: '1.5' });
    expect(await page.textContent('#speed')).toBe('1.5×');
    // Recording pauses after the first section, so that the track has an unrecorded part, and
    // again after the second, so that the run is still going when the pill is closed, however
    // fast the machine records.
    await page.evaluate(() => {
      let release;
      let releaseThird;
      window.recordingHeld = new Promise((resolve) => (release = resolve));
      window.releaseRecording = release;
      window.thirdHeld = new Promise((resolve) => (releaseThird = resolve));
      window.releaseThird = releaseThird;
    });
    await page.evaluate(([second, third]) => {
      const realPost = Worker.prototype.postMessage;
      Worker.prototype.postMessage = function (message, ...rest) {
        if (message?.text === second) return window.recordingHeld.then(() => realPost.call(this, message, ...rest));
        if (message?.text === third) return window.thirdHeld.then(() => realPost.call(this, message, ...rest));
        return realPost.call(this, message, ...rest);
      };
    }, planSections(text).slice(1, 3));
    await fireHostEvent(page, 'speak', { text, title: 'Speed', source: null });
    await pillShows(page, 'player', '', 20_000);
    await page.waitForFunction(() => document.getElementById('audio').readyState >= 1);
    expect((await audioState()).rate).toBe(1.5);

    await page.click('#play');
    await page.waitForFunction(() => document.getElementById('play').getAttribute('aria-label') === 'Play');
    const buffered = await page.evaluate(() => parseFloat(document.getElementById('buffered').style.width));
    expect(buffered).toBeGreaterThan(0);
    expect(buffered).toBeLessThan(50);
    // 8 px above the bar still hits it; 90 % of the way is far beyond the first section.
    const track = await page.locator('#track').boundingBox();
    await page.mouse.click(track.x + 0.9 * track.width, track.y - 8);
    const { time, duration } = await audioState();
    expect(time).toBeCloseTo(duration - 0.1, 3);

    await page.evaluate(() => window.releaseRecording());
    await page.click('#play');
    // The end of the first section is reached and the longer audio is loaded at the same rate.
    await page.waitForFunction((first) => document.getElementById('audio').duration > first + 1, duration, { timeout: 20_000 });
    await page.waitForFunction(() => document.getElementById('audio').readyState >= 1);
    expect((await audioState()).rate).toBe(1.5);

    await page.click('#speed');
    expect(await page.textContent('#speed')).toBe('1.75×');
    expect(await page.evaluate(() => localStorage.getItem('speed'))).toBe('1.75');
    expect((await audioState()).rate).toBe(1.75);

    await page.click('#play');
    await page.waitForFunction(() => document.getElementById('audio').paused);
    await page.evaluate(() => (document.getElementById('audio').currentTime = 17));
    await page.click('#back');
    expect((await audioState()).time).toBeCloseTo(2, 3);
    await page.click('#back');
    expect((await audioState()).time).toBe(0);

    await page.click('#close');
    await page.evaluate(() => window.releaseThird());
    await untilSarv('Speed', { status: 'paused', error: stoppedText });
    expect(await page.evaluate(() => window.pillTimeline.at(-1))).toBe('idle|');
  });

  it('a stored 3 shows "3×" and is followed by 1', async () => {
    await warmPill({ speed: '3' });
    expect(await page.textContent('#speed')).toBe('3×');
    await page.evaluate(() => document.getElementById('speed').click());
    expect(await page.textContent('#speed')).toBe('1×');
    expect(await page.evaluate(() => localStorage.getItem('speed'))).toBe('1');
  });
});

describe('busy reports', () => {
  it('busy while reading, recording and for 30 minutes after a pause even while recording goes on; not in message mode; forced on "report-busy"', async () => {
    const huge = 'Word. '.repeat(50_000);
    const clock = pills.clock;
    const reports = async () => (await commandCalls(page, 'set_busy')).map(({ busy }) => busy);
    await warmPill();
    await pills.pauseClock(page);
    await clock.runFor(2000);
    // While the voice is prepared the pill is busy; a check that falls in that time reports it,
    // and the idle pill has taken it back by now. Only changes are sent, the first one busy.
    const warmUp = await reports();
    expect([[], [true, false]]).toContainEqual(warmUp);
    const since = async () => (await reports()).slice(warmUp.length);

    await fireHostEvent(page, 'capture-started');
    await clock.runFor(1000);
    expect(await since()).toEqual([true]);
    await fireHostEvent(page, 'speak', { text: huge, title: 'Huge', source: null });
    await pillShows(page, 'player', '', 20_000);
    const record = await sarvTitled('Huge');
    expect(record.text).toBe(huge.slice(0, 250_000));
    expect(record.parts).toEqual(planSections(huge.slice(0, 250_000)));
    expect(await loggedLines(page)).toContain('speak: 300000 chars');

    // The grace counts from the element's "pause" event, which comes a task after `paused` turns
    // true: the clock may only jump once the page has taken it.
    await page.evaluate(() => {
      document.getElementById('audio').addEventListener('pause', () => (window.pauseSeen = true), { once: true });
    });
    await page.click('#play');
    await page.waitForFunction(() => window.pauseSeen === true);
    await clock.fastForward('29:58');
    expect(await since()).toEqual([true]);
    await clock.fastForward('00:03');
    expect(await since()).toEqual([true, false]);
    expect((await sarvTitled('Huge')).status).toBe('generating');

    await fireHostEvent(page, 'report-busy');
    await fireHostEvent(page, 'report-busy');
    expect(await since()).toEqual([true, false, false, false]);

    await page.click('#play');
    await page.waitForFunction(() => !document.getElementById('audio').paused);
    await clock.runFor(1000);
    expect(await since()).toEqual([true, false, false, false, true]);
    await fireHostEvent(page, 'capture-failed', { code: 'empty', message: 'Select some text first.' });
    await clock.runFor(1000);
    expect(await since()).toEqual([true, false, false, false, true, false]);
    expect((await audioState()).paused).toBe(false);

    // The message returns to the player, whose close button ends the reading.
    await clock.runFor(3000);
    await page.click('#close');
    await untilSarv('Huge', { status: 'paused', error: stoppedText });
  });
});
