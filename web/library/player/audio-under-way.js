/**
 * When an open of the page's player has its audio under way: the page's work that follows an
 * open waits for it, so as not to hold up the element's load and first sound on its thread.
 */
import { whenTimeMoves } from '../../pipeline/playback/sarv-player.js';

/** Resolves once the player has no load under way (its metadata has loaded, or it was emptied). */
function loadSettled(audio, player) {
  return new Promise((resolve) => {
    const check = () => {
      if (player.replacing) return;
      for (const event of ['bufferchange', 'emptied']) audio.removeEventListener(event, check);
      resolve();
    };
    for (const event of ['bufferchange', 'emptied']) audio.addEventListener(event, check);
    check();
  });
}

/**
 * Resolves once the element plays the source it loads, or once it will not: it was not asked to,
 * the play was refused or paused, the source failed, or it ended before it played.
 */
export async function audioUnderWay(audio, player) {
  const stopped = new AbortController();
  const when = (event) => new Promise((resolve) => audio.addEventListener(event, resolve, { signal: stopped.signal }));
  // The source may have failed already: a start that waited for a check of the sections.
  const failed = audio.error ? Promise.resolve() : when('error');
  // The source was just set, so any "playing" from here is this sarv's. An element that has its
  // data counts as playing before its media pipeline has started the sound, and that start reads
  // the audio through this thread: work done in between holds up the first sound (by a few
  // hundred ms on a page's first open, whose audio output starts cold).
  const soundStarted = when('playing');
  await Promise.race([loadSettled(audio, player), failed]);
  // Listened to from here: the pause of the sarv played until now comes before. A sarv being
  // made may end its loaded audio at once and wait there for the next section.
  const interrupted = Promise.race([failed, when('pause'), when('ended')]);
  if (!audio.paused) await Promise.race([soundStarted.then(() => whenTimeMoves(audio)), interrupted]);
  stopped.abort();
}
