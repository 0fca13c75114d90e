/**
 * The player view's own transport in place of the browser's controls: back and forward 15 s,
 * play/pause, and the seek row with the elapsed time and the duration.
 */
import { isPlaying, pausePlayback, playbackDuration, playbackTime, seekPlayback, startPlayback } from '../../pipeline/playback/playback-controls.js';
import { formatTime } from './player-rules.js';

/** Audio events after which the transport may show something stale. */
const transportEvents = ['bufferchange', 'loadedmetadata', 'timeupdate', 'play', 'pause', 'ended', 'emptied', 'durationchange'];

const clamp = (value, low, high) => Math.min(Math.max(value, low), high);

/**
 * Binds the transport of the player panel to the audio element; once, at start. From then on the
 * panel hides the browser's controls and shows the transport.
 * @param {HTMLMediaElement} audio
 * @param {HTMLElement} panel `player-panel`
 */
export function bindPlayerControls(audio, panel) {
  const toggle = panel.querySelector('#play-toggle');
  const seek = panel.querySelector('#seek');
  const elapsed = panel.querySelector('#elapsed');
  const total = panel.querySelector('#duration');
  // A finished sarv shows its whole length from its first frame, though its first sections alone
  // are loaded, and a seek anywhere in it plays from there.
  const finiteDuration = () => Number.isFinite(playbackDuration(audio));

  const render = () => {
    const duration = finiteDuration() ? playbackDuration(audio) : 0;
    const time = playbackTime(audio) || 0;
    const playing = isPlaying(audio);
    toggle.disabled = duration === 0;
    toggle.setAttribute('aria-label', playing ? 'Pause' : 'Play');
    toggle.classList.toggle('is-playing', playing);
    seek.disabled = duration === 0;
    seek.max = String(duration || 1);
    seek.value = String(time);
    seek.setAttribute('aria-valuetext', `${formatTime(time)} of ${formatTime(duration)}`);
    elapsed.textContent = formatTime(time);
    total.textContent = formatTime(duration);
  };

  toggle.addEventListener('click', () => {
    if (isPlaying(audio)) {
      pausePlayback(audio);
      return;
    }
    startPlayback(audio).catch(() => toggle.setAttribute('aria-label', 'Play'));
  });
  seek.addEventListener('input', () => {
    if (finiteDuration()) seekPlayback(audio, Number(seek.value));
    render();
  });
  for (const skip of panel.querySelectorAll('[data-skip]')) {
    skip.addEventListener('click', () => {
      if (finiteDuration()) seekPlayback(audio, clamp(playbackTime(audio) + Number(skip.dataset.skip), 0, playbackDuration(audio)));
      render();
    });
  }
  for (const event of transportEvents) audio.addEventListener(event, render);
  render();
  panel.classList.add('enhanced-player');
}
