/**
 * The player-mode controls of the pill and the end of a reading.
 */
import { togglePlayback } from '../pipeline/playback/playback-controls.js';
import { handOverSound } from '../pipeline/playback/sound-bridge.js';
import { nextPillSpeed, speedLabel, speedStorageKey } from './playback-speed.js';
import { stopPillSession } from './read-aloud.js';
import { estimatedTotalSeconds } from './pill-session.js';

const backStep = 15;
/** A track click beyond what is loaded lands this far before its end. */
const endMargin = 0.1;
/** How long the pill lingers on a finished reading before it goes idle. */
export const endLinger = 1500;

/**
 * Moves playback to the place of a track click, measured against the whole
 * reading; a click beyond what is recorded so far lands just before its end.
 * @param {import('./pill-page.js').PillPage} page
 * @param {MouseEvent} click
 */
function seekToClick(page, click) {
  const { audio, track } = page.elements;
  if (!page.session || !Number.isFinite(audio.duration)) return;
  handOverSound(audio);
  const bounds = track.getBoundingClientRect();
  const target = ((click.clientX - bounds.left) / bounds.width) * estimatedTotalSeconds(page.session);
  audio.currentTime = Math.max(0, Math.min(target, audio.duration - endMargin));
}

/**
 * Steps to the next playback rate, keeps it for later pages and applies it now.
 * @param {import('./pill-page.js').PillPage} page
 */
function cycleSpeed(page) {
  handOverSound(page.elements.audio);
  const speed = nextPillSpeed(page.speed);
  page.speed = speed;
  page.storage?.setItem(speedStorageKey, String(speed));
  page.player.rate = speed;
  page.elements.speed.textContent = speedLabel(speed);
}

/**
 * Goes idle a little after a finished reading has played to its end, unless
 * the user has started it again or moved back meanwhile.
 * @param {import('./pill-page.js').PillPage} page
 */
function lingerAtEnd(page) {
  const { audio } = page.elements;
  if (!page.session?.done || page.player.waiting) return;
  setTimeout(() => {
    if (page.session?.done && audio.ended) stopPillSession(page);
  }, endLinger);
}

/**
 * Wires the transport controls and the end of a reading. The player must
 * exist already: it handles "ended" before the pill does.
 * @param {import('./pill-page.js').PillPage} page
 */
export function bindTransport(page) {
  const { audio, back, play, speed, track, close } = page.elements;
  play.addEventListener('click', () => togglePlayback(audio).catch(() => {}));
  back.addEventListener('click', () => {
    handOverSound(audio);
    audio.currentTime = Math.max(0, audio.currentTime - backStep);
  });
  speed.addEventListener('click', () => cycleSpeed(page));
  track.addEventListener('click', (click) => seekToClick(page, click));
  close.addEventListener('click', () => stopPillSession(page));
  audio.addEventListener('ended', () => lingerAtEnd(page));
  speed.textContent = speedLabel(page.speed);
}
