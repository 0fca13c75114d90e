// The media session over Chromium's own navigator.mediaSession, with the
// progressive player driving a real audio element.
import assert from 'node:assert/strict';
import { after, before, it } from 'node:test';
import { startPipelineBrowser } from '../support/pipeline-page.mjs';

let browser;
before(async () => {
  browser = await startPipelineBrowser();
});
after(() => browser.close());

it('reports a player waiting for its next section as paused while the page shows it playing', async () => {
  const page = await browser.openPage();
  const result = await page.evaluate(async () => {
    await import('/tests/browser/pages/player-fixture.js');
    const { bindMediaSession } = await import('/web/pipeline/media-session.js');
    const { player, sections, until, audio, controls } = window.fixture.createFixture();
    const setMediaMetadata = bindMediaSession(audio);
    const session = navigator.mediaSession;
    setMediaMetadata({ title: 'On Walking', voiceName: 'Heart' });
    const beforeSource = session.playbackState;
    await player.open(sections(2), { autoplay: true });
    await until(() => !player.replacing && !audio.paused, 'playback');
    const playing = session.playbackState;
    await until(() => player.waiting, 'waiting');
    const { title, artist, album, artwork } = session.metadata;
    return {
      beforeSource,
      playing,
      waiting: session.playbackState,
      shownPlaying: controls.isPlaying(audio),
      metadata: { title, artist, album, artwork: artwork.map(({ src, sizes, type }) => ({ src, sizes, type })) },
    };
  });
  assert.deepEqual(result, {
    beforeSource: 'none',
    playing: 'playing',
    waiting: 'paused',
    shownPlaying: true,
    metadata: {
      title: 'On Walking',
      artist: 'Quillo',
      album: 'Heart',
      artwork: [{ src: `${browser.origin}/icon-512.png`, sizes: '512x512', type: 'image/png' }],
    },
  });
  assert.deepEqual(page.pageErrors, []);
});
