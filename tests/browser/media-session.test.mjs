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
    const { bindMediaSession } = await import('/web/pipeline/playback/media-session.js');
    const { loadIconArtwork } = await import('/web/pipeline/playback/media-artwork.js');
    const { player, sections, until, audio, controls } = window.fixture.createFixture();
    // This server serves the repository: the icon is not at the site's root here.
    const setMediaMetadata = bindMediaSession(audio, { loadArtwork: () => loadIconArtwork(document, '/web/public/icon-512.png') });
    const session = navigator.mediaSession;
    setMediaMetadata({ title: 'On Walking', voiceName: 'Heart' });
    const beforeSource = session.playbackState;
    await player.open(sections(2), { autoplay: true });
    await until(() => !player.replacing && !audio.paused, 'playback');
    const playing = session.playbackState;
    await until(() => player.waiting, 'waiting');
    await until(() => session.metadata.artwork.length > 0, 'the artwork');
    const { title, artist, album, artwork } = session.metadata;
    // The artwork is a copy of the icon: a PNG of 512 × 512 pixels.
    const png = new DataView(await (await fetch(artwork[0].src)).arrayBuffer());
    return {
      icon: { signature: png.getUint32(0), width: png.getUint32(16), height: png.getUint32(20) },
      beforeSource,
      playing,
      waiting: session.playbackState,
      shownPlaying: controls.isPlaying(audio),
      metadata: { title, artist, album, artwork: artwork.map(({ src, sizes, type }) => ({ scheme: new URL(src).protocol, sizes, type })) },
    };
  });
  assert.deepEqual(result, {
    icon: { signature: 0x89504e47, width: 512, height: 512 },
    beforeSource: 'none',
    playing: 'playing',
    waiting: 'paused',
    shownPlaying: true,
    metadata: {
      title: 'On Walking',
      artist: 'Quillo',
      album: 'Heart',
      artwork: [{ scheme: 'blob:', sizes: '512x512', type: 'image/png' }],
    },
  });
  assert.deepEqual(page.pageErrors, []);
});
