/**
 * The reader benchmark's in-page half: a long sarv planned by the real planner, shown through the
 * page's ReaderView, then followed while its audio plays. Times in milliseconds.
 */
import { ReaderView } from '/web/library/reader/reader-view.js';
import { ReadingHighlighter } from '/web/library/reader/highlighter.js';
import { encodeWav, joinWavs } from '/web/pipeline/sections/section-audio.js';
import { evenWordTimings, longArticle } from './long-sarv.js';

const percentile = (sorted, share) => sorted[Math.min(sorted.length - 1, Math.floor(share * sorted.length))];

function summary(samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  return { count: sorted.length, median: percentile(sorted, 0.5), p95: percentile(sorted, 0.95), slowest: sorted.at(-1) };
}

/** A sarv of about `characters` characters with every section stored, each `sectionSeconds` long. */
function benchSarv({ characters, sectionSeconds, withWords }) {
  const { text, parts } = longArticle(characters);
  // Timing reads only the size of each section WAV, so one WAV serves every section.
  const wav = encodeWav(new Float32Array(Math.round(24000 * sectionSeconds)));
  const chunks = parts.map((part, index) => ({
    article: 'bench',
    index,
    blob: wav,
    ...(withWords ? { words: evenWordTimings(part, sectionSeconds) } : {}),
  }));
  return { record: { id: 'bench', title: 'A long article', text, source: 'https://example.org/long', parts }, chunks };
}

const audio = () => document.getElementById('audio');

/**
 * Times `set` of a long sarv as the player view calls it, while the reader view is hidden (the
 * layout of the text into sections and their timing), and then the browser's first style and
 * layout of that text when the reader is shown.
 */
export function benchSet({ characters, sectionSeconds, withWords, runs }) {
  const { record, chunks } = benchSarv({ characters, sectionSeconds, withWords });
  const view = document.getElementById('reading-view');
  const reader = new ReaderView({ document, audio: audio() });
  const set = [];
  const firstLayout = [];
  for (let run = 0; run < runs; run++) {
    view.hidden = true;
    void document.body.offsetHeight;
    const started = performance.now();
    reader.set(record, chunks);
    set.push(performance.now() - started);
    view.hidden = false;
    const shown = performance.now();
    void document.body.offsetHeight;
    firstLayout.push(performance.now() - shown);
  }
  reader.clear();
  return {
    characters: record.text.length,
    sections: record.parts.length,
    located: document.querySelectorAll('#reading-text > span').length,
    set: summary(set),
    firstLayout: summary(firstLayout),
  };
}

/**
 * Plays the long sarv for `playSeconds` and times every `highlightCurrent` that the highlighter
 * runs (on each animation frame and audio event), and separately those that moved the mark.
 */
export async function benchFollow({ characters, sectionSeconds, withWords, playSeconds, startAt }) {
  const { record, chunks } = benchSarv({ characters, sectionSeconds, withWords });
  const element = audio();
  const reader = new ReaderView({ document, audio: element });
  reader.set(record, chunks);
  const loaded = new Promise((resolve) => element.addEventListener('loadedmetadata', resolve, { once: true }));
  element.src = URL.createObjectURL(await joinWavs(chunks.map((stored) => stored.blob)));
  await loaded;
  element.currentTime = startAt;

  const all = [];
  const moved = [];
  const prototype = ReadingHighlighter.prototype;
  const highlightCurrent = prototype.highlightCurrent;
  prototype.highlightCurrent = function timedHighlight() {
    const before = document.querySelector('.reading-current');
    const started = performance.now();
    highlightCurrent.call(this);
    const spent = performance.now() - started;
    all.push(spent);
    if (document.querySelector('.reading-current') !== before) moved.push(spent);
  };
  try {
    await element.play();
    await new Promise((resolve) => setTimeout(resolve, playSeconds * 1000));
    element.pause();
  } finally {
    prototype.highlightCurrent = highlightCurrent;
    reader.clear();
  }
  return { all: summary(all), moved: summary(moved), scrolledTo: Math.round(scrollY) };
}
