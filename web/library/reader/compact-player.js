/**
 * The small transport of the reader (and of its floating window): back 15 s, play or pause,
 * forward 15 s, the time and a position slider, all bound to the library page's one audio element.
 */
import { isPlaying, playbackDuration, playbackTime, seekPlayback, togglePlayback } from '../../pipeline/playback/playback-controls.js';
import { formatTime } from '../player/player-rules.js';

const skipSeconds = 15;
const drawEvents = ['play', 'pause', 'timeupdate', 'bufferchange', 'loadedmetadata', 'durationchange', 'emptied', 'ended', 'seeked'];

/**
 * Where a seek lands: the target within [0, duration], or null while the duration is unknown
 * (the element cannot seek before its metadata has loaded).
 * @param {number} target seconds
 * @param {number} duration the element's duration
 * @returns {number|null}
 */
export function seekTarget(target, duration) {
  if (!Number.isFinite(duration)) return null;
  return Math.min(Math.max(target, 0), duration);
}

function element(doc, tag, properties = {}, attributes = {}) {
  const made = Object.assign(doc.createElement(tag), properties);
  for (const [name, value] of Object.entries(attributes)) made.setAttribute(name, value);
  return made;
}

/**
 * Builds a compact player in `doc` bound to `audio`, and draws it once. The caller places `root`
 * and removes it after `dispose`.
 * @param {Document} doc the document that shows the player (the page's or a floating window's)
 * @param {HTMLMediaElement} audio the library page's audio element
 * @param {string} title the sarv's title
 * @param {(error: unknown) => void} onError receives a refused play
 * @returns {{root: HTMLElement, dispose: () => void}}
 */
export function CompactPlayer(doc, audio, title, onError) {
  const emblem = element(doc, 'img', { src: '/sarv.svg', width: 36, height: 36, alt: '' });
  const heading = element(doc, 'strong', { textContent: title });
  const titleRow = element(doc, 'div', { className: 'compact-title' });
  titleRow.append(emblem, heading);

  const back = element(doc, 'button', { type: 'button', className: 'btn btn-sm btn-ghost', textContent: '−15' }, { 'data-back': '', 'aria-label': 'Back 15 seconds' });
  const toggle = element(doc, 'button', { type: 'button', className: 'btn btn-sm btn-neutral', textContent: 'Play' }, { 'data-toggle': '' });
  const forward = element(doc, 'button', { type: 'button', className: 'btn btn-sm btn-ghost', textContent: '+15' }, { 'data-forward': '', 'aria-label': 'Forward 15 seconds' });
  const time = element(doc, 'span', {}, { 'data-time': '' });
  const controls = element(doc, 'div', { className: 'compact-controls' });
  controls.append(back, toggle, forward, time);

  const slider = element(doc, 'input', { type: 'range', className: 'range range-sm range-primary', min: '0', step: '0.1' }, { 'aria-label': 'Playback position' });
  const root = element(doc, 'div', { className: 'compact-sarv-player' });
  root.append(titleRow, controls, slider);

  const draw = () => {
    const length = playbackDuration(audio);
    const duration = Number.isFinite(length) ? length : 0;
    const current = playbackTime(audio) || 0;
    const word = isPlaying(audio) ? 'Pause' : 'Play';
    toggle.textContent = word;
    toggle.setAttribute('aria-label', `${word} ${title}`);
    for (const button of [back, toggle, forward]) button.disabled = duration === 0;
    slider.disabled = duration === 0;
    slider.max = String(duration || 1);
    slider.value = String(current);
    slider.setAttribute('aria-valuetext', `${formatTime(current)} of ${formatTime(duration)}`);
    time.textContent = `${formatTime(current)} / ${formatTime(duration)}`;
  };

  const seek = (target) => {
    const landing = seekTarget(target, playbackDuration(audio));
    if (landing !== null) seekPlayback(audio, landing);
    draw();
  };

  back.addEventListener('click', () => seek(playbackTime(audio) - skipSeconds));
  forward.addEventListener('click', () => seek(playbackTime(audio) + skipSeconds));
  slider.addEventListener('input', () => seek(Number(slider.value)));
  toggle.addEventListener('click', () => {
    togglePlayback(audio).catch(onError);
  });

  for (const name of drawEvents) audio.addEventListener(name, draw);
  draw();

  return {
    root,
    dispose() {
      for (const name of drawEvents) audio.removeEventListener(name, draw);
    },
  };
}
