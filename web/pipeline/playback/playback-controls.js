/**
 * One meaning of playing, pausing and starting for an audio element, shared
 * by every control of a page (buttons, cards, media keys, the compact
 * player), whether or not a sarv player drives the element.
 */
import { playerOf } from './sarv-player.js';
import { bridgeOf, handOverSound } from './sound-bridge.js';

/**
 * Playing as the page shows it: a player waiting for the next section, or
 * loading in order to play, counts as playing although the element is paused.
 * @param {HTMLMediaElement} audio
 * @returns {boolean}
 */
export function isPlaying(audio) {
  return Boolean(playerOf(audio)?.intendsPlayback) || !audio.paused;
}

/**
 * Pauses the element and drops its player's wait for further sections.
 * @param {HTMLMediaElement} audio
 */
export function pausePlayback(audio) {
  handOverSound(audio);
  playerOf(audio)?.cancelWait();
  audio.pause();
}

/**
 * Starts playback through the element's player when it has one.
 * @param {HTMLMediaElement} audio
 * @returns {Promise<void>} rejects when the element refuses to play
 */
export function startPlayback(audio) {
  handOverSound(audio);
  const player = playerOf(audio);
  return player ? player.start() : audio.play();
}

/**
 * Pauses what plays, and starts what does not.
 * @param {HTMLMediaElement} audio
 * @returns {Promise<void>}
 */
export function togglePlayback(audio) {
  if (!isPlaying(audio)) return startPlayback(audio);
  pausePlayback(audio);
  return Promise.resolve();
}

/**
 * The length the controls show: the whole sarv's when its player knows it, though only its first
 * sections are loaded yet, else the element's duration (NaN while unknown).
 * @param {HTMLMediaElement} audio
 * @returns {number} seconds
 */
export function playbackDuration(audio) {
  return playerOf(audio)?.duration ?? audio.duration;
}

/**
 * Where playback is: the place heard while a sound bridge sounds, else the place a load under way
 * starts from, else the element's time.
 * @param {HTMLMediaElement} audio
 * @returns {number} seconds
 */
export function playbackTime(audio) {
  return bridgeOf(audio)?.heard ?? playerOf(audio)?.position ?? audio.currentTime;
}

/**
 * Moves playback to a time within the length the controls show; through the element's player,
 * which loads what a time beyond the loaded audio needs.
 * @param {HTMLMediaElement} audio
 * @param {number} seconds
 */
export function seekPlayback(audio, seconds) {
  handOverSound(audio);
  const player = playerOf(audio);
  if (player) player.seek(seconds);
  else audio.currentTime = seconds;
}
