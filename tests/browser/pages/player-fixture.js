/**
 * In-page helpers for the player tests: real section WAVs, an object-URL
 * factory that counts the URLs alive, and waits on the element's events.
 * Importing it sets `window.fixture`, so that several evaluate calls of one
 * test share the player and its records.
 */
import { encodeWav } from '/web/pipeline/sections/section-audio.js';
import { SarvPlayer } from '/web/pipeline/playback/sarv-player.js';
import * as controls from '/web/pipeline/playback/playback-controls.js';

/** A section WAV of a quiet tone; each section gets its own pitch. */
export function sectionWav(seconds, index = 0) {
  const step = (2 * Math.PI * (220 + 55 * index)) / 24000;
  return encodeWav(Float32Array.from({ length: Math.round(24000 * seconds) }, (_, i) => 0.1 * Math.sin(i * step)));
}

/** Object URLs made through the page's URL object, with the set of those not revoked. */
export function trackedUrls() {
  const live = new Set();
  const created = [];
  return {
    live,
    created,
    createObjectURL(blob) {
      const url = URL.createObjectURL(blob);
      live.add(url);
      created.push(url);
      return url;
    },
    revokeObjectURL(url) {
      live.delete(url);
      URL.revokeObjectURL(url);
    },
  };
}

/** Resolves when `predicate` holds, checked on every "bufferchange" and frame. */
export function until(predicate, label, timeoutMs = 5000) {
  return new Promise((resolve, reject) => {
    const started = performance.now();
    const check = () => {
      if (predicate()) return resolve();
      if (performance.now() - started > timeoutMs) return reject(new Error(`timed out waiting for ${label}`));
      requestAnimationFrame(check);
    };
    check();
  });
}

/** A fresh player on the page's audio element, recording what it announces. */
export function createFixture({ rate } = {}) {
  const audio = document.getElementById('audio');
  const urls = trackedUrls();
  const errors = [];
  const changes = [];
  const player = new SarvPlayer(audio, {
    urls,
    onError: (error) => errors.push(error.name),
    onChange: () => changes.push({ waiting: player.waiting, replacing: player.replacing }),
  });
  if (rate) player.rate = rate;
  const sections = (count, seconds = 0.3) => Array.from({ length: count }, (_, index) => sectionWav(seconds, index));
  const snapshot = () => ({
    waiting: player.waiting,
    replacing: player.replacing,
    intendsPlayback: player.intendsPlayback,
    isPlaying: controls.isPlaying(audio),
    position: player.position,
    paused: audio.paused,
    ended: audio.ended,
    currentTime: audio.currentTime,
    duration: audio.duration,
    src: audio.src,
    liveUrls: urls.live.size,
    createdUrls: urls.created.length,
  });
  return { audio, player, urls, errors, changes, sections, snapshot, controls, until };
}

/** Counts the page's Blob slices from now on: `count()` so far, `restore()` ends the count. */
export function countSlices() {
  const slice = Blob.prototype.slice;
  let slices = 0;
  Blob.prototype.slice = function (...args) {
    slices++;
    return slice.apply(this, args);
  };
  return { count: () => slices, restore: () => (Blob.prototype.slice = slice) };
}

window.fixture = { createFixture, sectionWav, until, countSlices };
