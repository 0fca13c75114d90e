import { isPlaying, playbackTime } from '../pipeline/playback/playback-controls.js';
import { estimatedTotalSeconds } from './pill-session.js';

const percentOf = (part, total) => `${Math.min(100, (100 * part) / total)}%`;

/**
 * Brings the play state, the track bars and the track tooltip up to date.
 * The bars measure against the estimated length of the whole reading, not
 * against the audio loaded so far.
 * @param {import('./pill-page.js').PillPage} page
 */
export function renderPill(page) {
  const { pill, play, progress, buffered, track, audio } = page.elements;
  const playing = isPlaying(audio);
  pill.classList.toggle('playing', playing);
  play.setAttribute('aria-label', playing ? 'Pause' : 'Play');

  const { session } = page;
  if (!session) return;
  const total = Math.max(estimatedTotalSeconds(session), 0.01);
  progress.style.width = percentOf(playbackTime(audio), total);
  buffered.style.width = percentOf(session.seconds, total);
  track.title = session.title;
}
