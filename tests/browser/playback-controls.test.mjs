// The element functions over a real audio element in Chromium, with and
// without a progressive player driving it.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { openPlayerPage, startPipelineBrowser } from '../support/pipeline-page.mjs';

let browser;
before(async () => {
  browser = await startPipelineBrowser();
});
after(() => browser.close());

describe('playback controls', () => {
  it('toggles a waiting player to paused and back, and an element without a player directly', async () => {
    const page = await openPlayerPage(browser);
    const result = await page.evaluate(async () => {
      const { player, sections, until, audio, controls } = window.f;
      await player.open(sections(1), { autoplay: true });
      await until(() => player.waiting, 'waiting');
      await controls.togglePlayback(audio);
      const paused = { waiting: player.waiting, playing: controls.isPlaying(audio) };
      await controls.togglePlayback(audio);
      const resumed = { waiting: player.waiting, playing: controls.isPlaying(audio) };

      const plain = new Audio(audio.src);
      await controls.togglePlayback(plain);
      const plainPlaying = controls.isPlaying(plain);
      await controls.togglePlayback(plain);
      return { paused, resumed, plainPlaying, plainPaused: plain.paused };
    });
    assert.deepEqual(result, {
      paused: { waiting: false, playing: false },
      resumed: { waiting: true, playing: true },
      plainPlaying: true,
      plainPaused: true,
    });
  });
});
