/**
 * In-page helpers for the reader tests: the reader's markup taken from the library page's own
 * source, real section WAVs (silence of a given length) joined onto the page's audio element, and
 * a recorded stand-in for Document Picture-in-Picture. Importing it sets `window.fixture`.
 */
import { encodeWav, joinWavs } from '/web/pipeline/sections/section-audio.js';
import { ReaderView } from '/web/library/reader/reader-view.js';
import { SarvPlayer } from '/web/pipeline/playback/sarv-player.js';

const audio = document.getElementById('audio');

/** Puts the library page's reading view into the test page, shown. */
async function importReaderMarkup() {
  const source = await (await fetch('/web/library/index.html')).text();
  const view = new DOMParser().parseFromString(source, 'text/html').getElementById('reading-view');
  view.hidden = false;
  document.getElementById('main').append(document.adoptNode(view));
}

/**
 * Replaces the engine's Document Picture-in-Picture: `stub` records the requests and opens each
 * window as a popup of the page; `null` makes the page one without it.
 */
function replaceFloating(kind) {
  let value;
  if (kind === 'stub') {
    value = {
      requests: [],
      windows: [],
      refusal: null,
      async requestWindow(options) {
        value.requests.push(options);
        if (value.refusal) throw value.refusal;
        const opened = window.open('', '', `popup,width=${options.width},height=${options.height}`);
        value.windows.push(opened);
        return opened;
      },
    };
  }
  Object.defineProperty(window, 'documentPictureInPicture', { value, configurable: true });
  return value;
}

/** A stored section of `seconds` of silence, with word timings when given. */
export function chunk(index, seconds, words) {
  const blob = encodeWav(new Float32Array(Math.round(24000 * seconds)));
  return { article: 'a', index, blob, ...(words ? { words } : {}) };
}

/** Gives the audio element the joined sections as its source and waits for its metadata. */
export async function loadAudio(chunks) {
  const loaded = new Promise((resolve) => audio.addEventListener('loadedmetadata', resolve, { once: true }));
  audio.src = URL.createObjectURL(await joinWavs(chunks.map((stored) => stored.blob)));
  await loaded;
}

/** Seeks the element and waits until the seek has completed. */
export async function seekTo(seconds) {
  const seeked = new Promise((resolve) => audio.addEventListener('seeked', resolve, { once: true }));
  audio.currentTime = seconds;
  await seeked;
}

/** The text of every marked element. */
export function marks() {
  return [...document.querySelectorAll('.reading-current')].map((marked) => marked.textContent);
}

/** What the reader's compact player shows. */
export function compactControls() {
  const root = document.querySelector('#reading-player .compact-sarv-player');
  const pick = (selector) => root.querySelector(selector);
  const slider = pick('input[type=range]');
  return {
    disabled: [pick('[data-back]'), pick('[data-toggle]'), pick('[data-forward]'), slider].map((control) => control.disabled),
    toggle: pick('[data-toggle]').textContent,
    toggleName: pick('[data-toggle]').getAttribute('aria-label'),
    max: slider.max,
    valueText: slider.getAttribute('aria-valuetext'),
    time: pick('[data-time]').textContent,
  };
}

/**
 * Mounts the reader over the page's audio element.
 * @param {{floating?: 'stub'|'none'}} [options] `stub`: the recorded stand-in; `none`: no
 *   Document Picture-in-Picture
 */
export async function mount({ floating = 'none' } = {}) {
  await importReaderMarkup();
  const float = replaceFloating(floating);
  const reader = new ReaderView({ document, audio });
  return { reader, audio, float };
}

window.fixture = { mount, chunk, loadAudio, seekTo, marks, compactControls, SarvPlayer };
