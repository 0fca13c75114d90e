// The progressive player on a real audio element in Chromium, with real
// section WAVs of 0.3 s each, played at real speed.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { openPlayerPage, startPipelineBrowser } from '../support/pipeline-page.mjs';

const section = 0.3;
const close = (actual, expected, label) =>
  assert.ok(Math.abs(actual - expected) < 0.02, `${label}: ${actual} is not about ${expected}`);

let browser;
before(async () => {
  browser = await startPipelineBrowser();
});
after(() => browser.close());

const playerPage = () => openPlayerPage(browser);

describe('SarvPlayer', () => {
  it('waits at the end of the loaded sections, then carries on from there with the next one', async () => {
    const page = await playerPage();
    const steps = await page.evaluate(async () => {
      const { player, sections, snapshot, until, audio } = window.f;
      const all = sections(4);
      const steps = {};
      const opening = player.open(all.slice(0, 3), { done: false, position: 0.2, autoplay: true });
      steps.loading = snapshot();
      await opening;
      await until(() => !player.replacing && !audio.paused, 'playback');
      steps.playing = snapshot();
      await until(() => player.waiting, 'waiting');
      steps.waiting = snapshot();
      const resuming = player.update(all, false);
      steps.reloading = snapshot();
      await resuming;
      await until(() => !player.replacing && !audio.paused, 'playback of four sections');
      steps.resumed = snapshot();
      await until(() => player.waiting, 'waiting after four sections');
      player.update(all, true);
      steps.finished = snapshot();
      return steps;
    });

    assert.equal(steps.loading.replacing, true);
    assert.equal(steps.loading.intendsPlayback, true);
    assert.equal(steps.loading.position, 0.2, 'position is the target while replacing');
    assert.ok(steps.playing.currentTime >= 0.2);
    close(steps.playing.duration, 3 * section, 'three sections loaded');

    assert.equal(steps.waiting.paused, true);
    assert.equal(steps.waiting.isPlaying, true, 'a waiting player counts as playing');
    close(steps.waiting.currentTime, 3 * section, 'waits at the loaded end');

    assert.equal(steps.reloading.replacing, true);
    assert.equal(steps.reloading.intendsPlayback, true);
    close(steps.reloading.position, 3 * section, 'the longer source starts at the old end');
    close(steps.resumed.duration, 4 * section, 'four sections loaded');
    assert.ok(steps.resumed.currentTime >= 3 * section - 0.02, `resumed at ${steps.resumed.currentTime}`);
    assert.notEqual(steps.resumed.src, steps.waiting.src);
    assert.equal(steps.resumed.liveUrls, 1, 'the earlier URL is revoked');

    assert.equal(steps.finished.waiting, false);
    assert.equal(steps.finished.isPlaying, false);
    assert.equal(steps.finished.createdUrls, 2, 'done without new sections loads nothing');
    assert.deepEqual(await page.evaluate(() => window.f.errors), []);
  });

  it('does not interrupt playback in the middle; the new section is loaded at the end', async () => {
    const page = await playerPage();
    const steps = await page.evaluate(async () => {
      const { player, sections, snapshot, until, audio } = window.f;
      const all = sections(4);
      await player.open(all.slice(0, 3), { autoplay: true });
      await until(() => !player.replacing && audio.currentTime > 0.1, 'playback under way');
      player.update(all, true);
      const middle = snapshot();
      await until(() => audio.duration > 1.1 && !player.replacing && !audio.paused, 'the longer source');
      const continued = snapshot();
      await until(() => audio.ended, 'the end');
      return { middle, continued, ended: snapshot() };
    });
    assert.equal(steps.middle.replacing, false);
    assert.equal(steps.middle.paused, false);
    assert.equal(steps.middle.createdUrls, 1, 'no load in the middle');
    assert.ok(steps.continued.currentTime >= 3 * section - 0.02, `continued at ${steps.continued.currentTime}`);
    assert.equal(steps.ended.waiting, false, 'a finished sarv played to its end does not wait');
    assert.equal(steps.ended.createdUrls, 2);
  });

  it('pausing while waiting drops the wait; start then loads what arrived meanwhile and plays', async () => {
    const page = await playerPage();
    const steps = await page.evaluate(async () => {
      const { player, sections, snapshot, until, audio, controls } = window.f;
      const all = sections(3);
      await player.open(all.slice(0, 2), { autoplay: true });
      await until(() => player.waiting, 'waiting');
      controls.pausePlayback(audio);
      const paused = snapshot();
      await player.update(all, false);
      await new Promise((resolve) => setTimeout(resolve, 100));
      const updated = snapshot();
      await controls.startPlayback(audio);
      await until(() => !player.replacing && !audio.paused, 'playback of three sections');
      return { paused, updated, started: snapshot() };
    });
    assert.equal(steps.paused.waiting, false);
    assert.equal(steps.paused.intendsPlayback, false);
    assert.equal(steps.paused.isPlaying, false);
    assert.equal(steps.updated.createdUrls, 1, 'update after a pause loads nothing');
    assert.equal(steps.updated.paused, true);
    close(steps.started.duration, 3 * section, 'three sections loaded by start');
    assert.ok(steps.started.currentTime >= 2 * section - 0.02, `started at ${steps.started.currentTime}`);
  });

  const afterEnd = [
    { name: 'a finished, fully loaded sarv plays again from the beginning', done: true, replays: true },
    { name: 'a sarv still being made waits for its next section', done: false, replays: false },
  ];
  for (const { name, done, replays } of afterEnd) {
    it(`start after the end: ${name}`, async () => {
      const page = await playerPage();
      const after = await page.evaluate(async (done) => {
        const { player, sections, snapshot, until, audio, controls } = window.f;
        await player.open(sections(2), { done, autoplay: true });
        await until(() => audio.ended, 'the end');
        controls.pausePlayback(audio);
        await player.start();
        await new Promise((resolve) => setTimeout(resolve, 100));
        return snapshot();
      }, done);
      assert.equal(after.paused, !replays);
      assert.equal(after.waiting, !replays);
      assert.equal(after.isPlaying, true);
      assert.equal(after.createdUrls, 1);
      if (replays) assert.ok(after.currentTime < section, `replays from ${after.currentTime}`);
    });
  }

  it('lets the newest of two quick opens win, whether the first is still joining or loading', async () => {
    for (const awaitFirst of [false, true]) {
      const page = await playerPage();
      const result = await page.evaluate(async (awaitFirst) => {
        const f = window.f;
        const { player, sections, until } = f;
        const first = player.open(sections(3), { position: 0.5, autoplay: true });
        if (awaitFirst) await first;
        await player.open(sections(1, 0.5), { position: 0.1 });
        await until(() => !player.replacing, 'the second load');
        await new Promise((resolve) => setTimeout(resolve, 100));
        return { ...f.snapshot(), latest: f.urls.created.at(-1) };
      }, awaitFirst);
      const label = awaitFirst ? 'overtaken before its metadata' : 'overtaken while joining';
      close(result.duration, 0.5, label);
      assert.equal(result.src, result.latest, label);
      assert.equal(result.paused, true, `${label}: the first load does not play`);
      close(result.currentTime, 0.1, `${label}: the first load does not seek`);
      assert.equal(result.createdUrls, awaitFirst ? 2 : 1, label);
      assert.equal(result.liveUrls, 1, label);
    }
  });

  it('puts a position beyond the loaded audio at its end', async () => {
    const page = await playerPage();
    const result = await page.evaluate(async () => {
      const { player, sections, until, snapshot } = window.f;
      await player.open(sections(2), { position: 5 });
      const loading = snapshot();
      await until(() => !player.replacing, 'metadata');
      return { loading, loaded: snapshot() };
    });
    assert.equal(result.loading.position, 5);
    close(result.loaded.currentTime, 2 * section, 'at the end of the loaded audio');
    close(result.loaded.position, 2 * section, 'position follows the element after the load');
  });

  it('applies its rate at once and again after every load, over a rate set on the element', async () => {
    const page = await playerPage();
    const rates = await page.evaluate(async () => {
      const { player, sections, until, audio } = window.f;
      const read = () => [audio.playbackRate, audio.defaultPlaybackRate];
      player.rate = 1.5;
      const atOnce = read();
      await player.open(sections(1));
      await until(() => !player.replacing, 'first load');
      const afterLoad = read();
      // Both, since a new source alone would bring back the default rate.
      audio.defaultPlaybackRate = 0.5;
      audio.playbackRate = 0.5;
      await player.open(sections(2));
      await until(() => !player.replacing, 'second load');
      return { atOnce, afterLoad, afterNextLoad: read(), rate: player.rate };
    });
    assert.deepEqual(rates, { atOnce: [1.5, 1.5], afterLoad: [1.5, 1.5], afterNextLoad: [1.5, 1.5], rate: 1.5 });
  });

  it('clear forgets everything: no flags, no live URL, and "ended" starts nothing', async () => {
    const page = await playerPage();
    const result = await page.evaluate(async () => {
      const { player, sections, until, audio, snapshot, changes } = window.f;
      await player.open(sections(2), { autoplay: true });
      await until(() => player.waiting, 'waiting');
      player.clear();
      const cleared = snapshot();
      const announced = changes.length;
      audio.dispatchEvent(new Event('ended'));
      await new Promise((resolve) => setTimeout(resolve, 100));
      return { cleared, announcedAfterEnded: changes.length - announced, after: snapshot() };
    });
    assert.equal(result.cleared.waiting, false);
    assert.equal(result.cleared.replacing, false);
    assert.equal(result.cleared.intendsPlayback, false);
    assert.equal(result.cleared.liveUrls, 0);
    assert.equal(result.announcedAfterEnded, 0);
    assert.equal(result.after.createdUrls, 1);
  });

  it('opens a long sarv from its first sections and carries on into the whole of it at their end', async () => {
    const page = await playerPage();
    const result = await page.evaluate(async () => {
      const { player, sections, until, audio, snapshot } = window.f;
      // 110 sections of 0.3 s: 33 s, beyond the first load's 30 s from the start.
      const all = sections(110);
      const slices = window.fixture.countSlices();
      await player.open(all, { position: 0, autoplay: true });
      const slicesBeforeSource = slices.count();
      await until(() => !player.replacing && !audio.paused, 'playback of the first sections');
      const first = snapshot();
      audio.currentTime = first.duration - 0.2;
      await until(() => audio.currentTime > first.duration + 0.1 && !audio.paused, 'playback past the first load', 8000);
      const carried = snapshot();
      slices.restore();
      return { slicesBeforeSource, first, carried, slices: slices.count() };
    });
    assert.ok(result.slicesBeforeSource <= 101, `${result.slicesBeforeSource} sections sliced before the first sound`);
    assert.ok(result.first.duration >= 30 - 0.02 && result.first.duration <= 30.3 + 0.02, `the first load holds ${result.first.duration} s`);
    close(result.carried.duration, 33, 'the whole sarv after the first load');
    assert.equal(result.carried.liveUrls, 1, 'the first load’s URL is revoked');
    // Each section is sliced once, however many loads join it.
    assert.equal(result.slices, 110);
  });

  it('stops readying the rest for later joins once told, and plays on', async () => {
    const page = await playerPage();
    const result = await page.evaluate(async () => {
      const { player, sections, until, audio } = window.f;
      // 400 sections of 0.3 s: the first load holds 100 of them, the rest are readied as it plays.
      const all = sections(400);
      const slices = window.fixture.countSlices();
      try {
        await player.open(all, { position: 0, autoplay: true });
        const loaded = slices.count();
        await until(() => slices.count() > loaded, 'the readying of the rest');
        player.stopReadying();
        const stoppedAt = slices.count();
        await new Promise((resolve) => setTimeout(resolve, 300));
        return { readiedAfterStop: slices.count() - stoppedAt, readiedBefore: stoppedAt - loaded, playing: !audio.paused };
      } finally {
        slices.restore();
      }
    });
    assert.ok(result.readiedBefore > 0 && result.readiedBefore < 300, `${result.readiedBefore} sections readied before the stop`);
    assert.equal(result.readiedAfterStop, 0);
    assert.equal(result.playing, true);
  });

  it('with its whole length given, shows it from the start and plays a seek beyond the loaded audio from there, at once or once the sections are read', async () => {
    const page = await playerPage();
    const result = await page.evaluate(async () => {
      const { player, sections, until, audio } = window.f;
      // 120 sections of 0.3 s (36 s), opened with the first 110 of them, as a long finished sarv is.
      const all = sections(120);
      let answer;
      const asked = [];
      const readUpTo = (seconds) => {
        asked.push(seconds);
        return new Promise((resolve) => (answer = () => resolve(all)));
      };
      await player.open(all.slice(0, 110), { autoplay: true, length: 36, readUpTo });
      await until(() => !player.replacing && !audio.paused, 'playback of the first load');
      const first = { length: player.duration, loaded: audio.duration };
      player.seek(31);
      // Its time moving: the play of the load has begun, and a next seek cannot cut it short.
      await until(() => !player.replacing && !audio.paused && audio.currentTime > 31.05, 'playback from 31 s');
      const within = { time: audio.currentTime, loaded: audio.duration };
      // What comes before a far start is silence in its source: a seek back there loads it again.
      player.seek(5);
      await until(() => !player.replacing && !audio.paused && audio.currentTime > 5.05 && audio.currentTime < 6, 'playback from 5 s');
      player.seek(34.5);
      const pending = { waiting: player.waiting, position: player.position, intends: player.intendsPlayback, paused: audio.paused, asked };
      answer();
      await until(() => !player.replacing && !audio.paused && audio.currentTime >= 34.5, 'playback from 34.5 s');
      return { first, within, pending, after: { time: audio.currentTime, length: player.duration } };
    });
    close(result.first.length, 36, 'the whole length from the start');
    assert.ok(result.first.loaded <= 30.3 + 0.02, `the first load holds ${result.first.loaded} s`);
    assert.ok(result.within.time < 31.4, `played on from ${result.within.time}`);
    assert.deepEqual(result.pending, { waiting: true, position: 34.5, intends: true, paused: true, asked: [34.5] });
    assert.ok(result.after.time < 34.8, `played on from ${result.after.time}`);
    close(result.after.length, 36, 'the length of every section');
    assert.deepEqual(await page.evaluate(() => window.f.errors), []);
  });

  it('plays a list whose middle sections were not read: from a place after them, back before them, on into them and in them, once they are read', async () => {
    const page = await playerPage();
    const result = await page.evaluate(async () => {
      const { player, sections, until, audio } = window.f;
      const { unreadSections } = await import('/web/pipeline/sections/section-audio.js');
      // 120 sections of 0.3 s (36 s): the first 10 and the last 30 read, the 80 between not.
      const all = sections(120);
      const list = [...all.slice(0, 10), ...unreadSections(80, 80 * 0.3), ...all.slice(90)];
      const asked = [];
      const readUpTo = async (seconds) => {
        asked.push(seconds);
        return all;
      };
      const playingFrom = (from, label) => until(() => !player.replacing && !audio.paused && audio.currentTime > from + 0.05 && audio.currentTime < from + 1, label);
      const steps = {};
      await player.open(list, { autoplay: true, position: 30, length: 36, readUpTo });
      await playingFrom(30, 'playback from 30 s');
      steps.after = { length: player.duration, asked: [...asked] };
      player.seek(1);
      await playingFrom(1, 'playback from 1 s');
      steps.before = { loaded: audio.duration, asked: [...asked] };
      // The end of the first ten sections: the next ones are read, and playback goes on.
      await until(() => !player.replacing && !audio.paused && audio.currentTime > 3.1, 'playback past the sections read first', 8000);
      steps.on = { asked: [...asked] };
      await player.open(list, { autoplay: true, position: 30, length: 36, readUpTo });
      await playingFrom(30, 'playback from 30 s again');
      player.seek(15);
      await playingFrom(15, 'playback from 15 s');
      steps.into = { asked: [...asked], length: player.duration };
      return steps;
    });
    assert.deepEqual(result.after.asked, []);
    close(result.after.length, 36, 'the whole length');
    assert.deepEqual(result.before.asked, []);
    assert.ok(result.before.loaded <= 3 + 0.02, `the load from 1 s holds ${result.before.loaded} s`);
    assert.equal(result.on.asked.length, 1);
    close(result.on.asked[0], 3, 'read at the end of the first sections');
    assert.deepEqual(result.into.asked.slice(1), [15]);
    close(result.into.length, 36, 'the whole length');
    assert.deepEqual(await page.evaluate(() => window.f.errors), []);
  });

  it('passes a refused play of its own to onError and a refused start to the caller', async () => {
    const page = await playerPage();
    const result = await page.evaluate(async () => {
      const { player, sections, until, audio, errors } = window.f;
      audio.play = () => Promise.reject(new DOMException('Refused.', 'NotAllowedError'));
      await player.open(sections(1), { autoplay: true });
      await until(() => !player.replacing, 'metadata');
      await new Promise((resolve) => setTimeout(resolve, 0));
      const startError = await player.start().then(() => null, (error) => error.name);
      return { errors, startError };
    });
    assert.deepEqual(result, { errors: ['NotAllowedError'], startError: 'NotAllowedError' });
  });
});
