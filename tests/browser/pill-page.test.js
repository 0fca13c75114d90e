/**
 * The built pill page in Chromium with a recorded fake host and the tiny
 * voice: start-up, modes and panel sizes, messages and their return on a
 * controlled clock, the main button's click and drag, and host events with
 * bad payloads.
 */
import { describe, expect, it } from 'vitest';
import { commandCalls, fireHostEvent, loggedLines } from '../support/fake-host.mjs';
import { usePillBrowser, pillShows, pillState, storedSarvs, voiceWarmed } from './pill-setup.mjs';

const sizes = { idle: { width: 64, height: 32 }, busy: { width: 220, height: 32 }, message: { width: 320, height: 32 } };

const pills = usePillBrowser();
let page;

/** An idle pill after its start-up, with the page's clock paused. */
async function idlePillOnPausedClock() {
  page = await pills.openPill();
  await voiceWarmed(page);
  await pillShows(page, 'idle');
  await pills.pauseClock(page);
}

describe('pill start-up', () => {
  it('prepares in busy mode, goes idle when prepared even while a capture runs, then warms the voice', async () => {
    // The capture starts while the voice is still being prepared.
    page = await pills.openPill({
      beforeLoad: () => {
        window.fakeHost.onInvoke = (name, args) => {
          if (name !== 'log' || !args.message.startsWith('voice:')) return;
          window.fakeHost.onInvoke = null;
          setTimeout(() => window.fakeHost.fire('capture-started'));
        };
      },
    });
    await voiceWarmed(page);

    const timeline = await page.evaluate(() => window.pillTimeline);
    expect(timeline[1]).toBe('busy|Preparing voice…');
    expect(timeline).toContain('busy|Reading selection…');
    expect(timeline).toContain('busy|Preparing voice 100%');
    expect(timeline.at(-1)).toBe('idle|');
    // Busy with another text is the same mode: no second resize.
    expect(await commandCalls(page, 'resize_pill')).toEqual([sizes.busy, sizes.idle]);

    const lines = await loggedLines(page);
    expect(lines).toContainEqual(expect.stringMatching(/^voice: \{"id":1,"type":"loading","file":"onnx\/model_quantized\.onnx","progress":100\}$/));
    expect(lines).toContainEqual(expect.stringMatching(/^prepared: \{"id":1,"type":"ready","backend":"wasm","setupMs":[\d.]+\}$/));
    expect(lines.at(-1)).toMatch(/^warm: \d+ms$/);
    expect(await page.evaluate(() => window.voiceRequests)).toEqual(['Ready.']);
    // In the application the main button names this machine's read shortcut.
    expect(await page.evaluate(() => [document.getElementById('sarv').getAttribute('aria-label'), document.getElementById('sarv').title])).toEqual([
      'Read selected text (Alt+Super+T)',
      'Read selected text (Alt+Super+T)',
    ]);
  });

  it('shows the voice failure for 4000 ms when the warm-up fails, then goes idle', async () => {
    // The warm-up waits until the clock is paused, so its failure comes on the stopped clock.
    page = await pills.openPill({
      beforeLoad: () => {
        window.voiceFault = 'Ready.';
        const held = new Promise((resolve) => (window.releaseWarmUp = resolve));
        const realPost = Worker.prototype.postMessage;
        Worker.prototype.postMessage = function (message, ...rest) {
          if (message?.text === 'Ready.') return held.then(() => realPost.call(this, message, ...rest));
          return realPost.call(this, message, ...rest);
        };
      },
    });
    await pills.pauseClock(page);
    await page.evaluate(() => window.releaseWarmUp());
    await pillShows(page, 'message', "The voice couldn't load. Check your connection.");
    await pills.clock.runFor(3999);
    expect((await pillState(page)).mode).toBe('message');
    await pills.clock.runFor(1);
    expect(await pillState(page)).toEqual({ mode: 'idle', status: '', tooltip: '', action: false });
    expect(await commandCalls(page, 'resize_pill')).toEqual([sizes.busy, sizes.idle, sizes.message, sizes.idle]);
  });
});


describe('pill messages', () => {
  it('a second message within 4000 ms replaces the first and restarts the time; the same mode is not resized again', async () => {
    await idlePillOnPausedClock();
    await fireHostEvent(page, 'capture-failed', { code: 'empty', message: 'Select some text first.' });
    expect(await pillState(page)).toEqual({ mode: 'message', status: 'Select some text first.', tooltip: 'Select some text first.', action: false });
    await pills.clock.runFor(3000);
    await fireHostEvent(page, 'capture-failed', { code: 'import', message: 'This page could not be imported.' });
    await pills.clock.runFor(3999);
    expect(await pillState(page)).toMatchObject({ mode: 'message', status: 'This page could not be imported.' });
    await pills.clock.runFor(1);
    expect(await pillState(page)).toEqual({ mode: 'idle', status: '', tooltip: '', action: false });
    expect((await commandCalls(page, 'resize_pill')).slice(2)).toEqual([sizes.message, sizes.idle]);
  });

  it('the accessibility failure is a link to the settings; other messages do nothing when clicked', async () => {
    await idlePillOnPausedClock();
    await fireHostEvent(page, 'capture-failed', { code: 'empty', message: 'Select some text first.' });
    await page.click('#status');
    await fireHostEvent(page, 'capture-failed', { code: 'accessibility', message: 'Quillo needs Accessibility access.' });
    expect(await pillState(page)).toMatchObject({ mode: 'message', status: 'Allow Accessibility access →', action: true });
    await page.click('#status');
    expect(await commandCalls(page, 'open_accessibility_settings')).toEqual([{}]);
    // Leaving the message takes the link away.
    await fireHostEvent(page, 'capture-started');
    expect(await pillState(page)).toEqual({ mode: 'busy', status: 'Reading selection…', tooltip: 'Reading selection…', action: false });
  });

  it('"capture-started" grows the panel only for a late answer; an answer within 50 ms takes it straight to its own size', async () => {
    await idlePillOnPausedClock();
    const failed = { code: 'empty', message: 'Select some text first.' };
    const resizedSince = async (from) => (await commandCalls(page, 'resize_pill')).slice(from);
    let from = (await commandCalls(page, 'resize_pill')).length;
    await fireHostEvent(page, 'capture-started');
    expect(await pillState(page)).toMatchObject({ mode: 'busy', status: 'Reading selection…' });
    await pills.clock.runFor(49);
    expect(await resizedSince(from)).toEqual([]);
    await pills.clock.runFor(1);
    expect(await resizedSince(from)).toEqual([sizes.busy]);
    await fireHostEvent(page, 'capture-failed', failed);
    await pills.clock.runFor(4000);

    from = (await commandCalls(page, 'resize_pill')).length;
    await fireHostEvent(page, 'capture-started');
    await pills.clock.runFor(10);
    await fireHostEvent(page, 'capture-failed', failed);
    await pills.clock.runFor(100);
    expect(await resizedSince(from)).toEqual([sizes.message]);
  });

  it.each([
    ['capture-failed', { code: 'empty', message: 'Select some text first.' }, 'Select some text first.'],
    ['capture-failed', null, 'Select some text first.'],
    ['capture-failed', { code: 'import' }, 'Select some text first.'],
    ['capture-failed', { code: 'import', message: 42 }, 'Select some text first.'],
    ['capture-failed', { code: 'import', message: 'Key revoked.\n\u202Enow\u0000' }, 'Key revoked. now'],
    ['capture-failed', { code: 'import', message: 'e'.repeat(400) }, `${'e'.repeat(299)}\u2026`],
    ['speak', null, "Couldn't record this text."],
    ['speak', { text: 42, title: 'Number' }, "Couldn't record this text."],
    ['speak', { text: ' \n\t ', title: 'Blank', source: null }, "Couldn't record this text."],
  ])('after "capture-started", "%s" with %j ends in "%s" and then idle, storing nothing', async (event, payload, message) => {
    await idlePillOnPausedClock();
    await fireHostEvent(page, 'capture-started');
    expect(await pillState(page)).toMatchObject({ mode: 'busy', status: 'Reading selection…' });
    await fireHostEvent(page, event, payload);
    expect(await pillState(page)).toMatchObject({ mode: 'message', status: message });
    await pills.clock.runFor(4000);
    expect((await pillState(page)).mode).toBe('idle');
    expect(await storedSarvs(page)).toEqual([]);
  });
});

describe('pill main button', () => {
  async function press(button, moveBy) {
    const box = await page.locator('#sarv').boundingBox();
    const x = box.x + box.width / 2;
    const y = box.y + box.height / 2;
    await page.mouse.move(x, y);
    await page.mouse.down({ button });
    await page.mouse.move(x + moveBy, y);
    await page.mouse.up({ button });
  }
  const pressCalls = async () => ({
    read: (await commandCalls(page, 'read_selection_command')).length,
    drag: (await commandCalls(page, 'drag_pill')).length,
  });

  it('a press moved 3 pixels reads the selection; one moved 4 pixels drags once; the secondary button does nothing', async () => {
    page = await pills.openPill();
    await voiceWarmed(page);
    await press('left', 3);
    expect(await pressCalls()).toEqual({ read: 1, drag: 0 });
    await press('left', 4);
    expect(await pressCalls()).toEqual({ read: 1, drag: 1 });
    await press('right', 0);
    await press('right', 10);
    expect(await pressCalls()).toEqual({ read: 1, drag: 1 });
  });

  it('a refused drag reaches the log as a rejection', async () => {
    page = await pills.openPill();
    await voiceWarmed(page);
    await page.evaluate(() => window.fakeHost.refuse('drag_pill', 'The pill cannot be dragged now.'));
    await press('left', 12);
    await expect.poll(() => loggedLines(page)).toContain('rejection: The pill cannot be dragged now.');
    expect(page.pageErrors.splice(0).map((error) => error.message)).toEqual(['The pill cannot be dragged now.']);
  });
});
