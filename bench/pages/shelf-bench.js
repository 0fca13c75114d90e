/**
 * The shelf and player benchmark's in-page half, on the page of the shelf tests
 * (tests/browser/pages/shelf-fixture.js): the library page's player panel and shelf with the
 * modules that draw them. Times in milliseconds.
 */
import { renderLibrary, syncPlayingState } from '/web/library/shelf/library-list.js';
import { page, state } from '/web/library/frame/page-state.js';
import { playSarv } from '/web/library/player/player-view.js';
import { sarvRecord, setUpShelfPage, storeSarv } from '/tests/browser/pages/shelf-fixture.js';

export { setUpShelfPage };

const summary = (times) => {
  const sorted = [...times].sort((a, b) => a - b);
  return { median: sorted[Math.floor(sorted.length / 2)], fastest: sorted[0], slowest: sorted.at(-1), runs: sorted.length };
};

/** A library of every card state in turn: ready, paused with an error, being made elsewhere. */
function mixedRecord(index) {
  const status = ['ready', 'paused', 'generating'][index % 3];
  return sarvRecord({
    title: `A sarv about subject number ${index}, with a title long enough to be cut`,
    parts: Array(8).fill('Part.'),
    completed: index % 9,
    savedCount: index % 9,
    duration: 60 + index,
    position: index % 50,
    status,
    error: status === 'paused' ? 'Stopped. Completed sections are saved.' : '',
    created: 1_000_000 - index,
  });
}

/** Times `renderLibrary` over a library of `count` sarvs, the last of them open. */
export function benchRenderLibrary({ count, runs }) {
  state.librarySarvs = Array.from({ length: count }, (_, index) => mixedRecord(index));
  state.openRecord = state.librarySarvs[count - 1];
  const times = [];
  for (let run = 0; run < runs; run++) {
    const start = performance.now();
    renderLibrary();
    times.push(performance.now() - start);
  }
  return { ...summary(times), cards: document.getElementById('library').children.length };
}

/** Times one `syncPlayingState` over the shelf as the last render left it. */
export function benchSyncPlayingState({ runs }) {
  const times = [];
  for (let run = 0; run < runs; run++) {
    const start = performance.now();
    syncPlayingState();
    times.push(performance.now() - start);
  }
  return summary(times);
}

/**
 * Stores two ready sarvs of `sections` sections, then times `playSarv` from its call to the
 * audio element's "playing", alternating between the two so every run is a fresh open.
 */
export async function benchOpenToPlaying({ sections, sectionSeconds, runs }) {
  const indices = Array.from({ length: sections }, (_, index) => index);
  const sarvs = [];
  for (let copy = 0; copy < 2; copy++) {
    sarvs.push(await storeSarv({ status: 'ready', parts: Array(sections).fill('Part.'), created: copy }, indices, sectionSeconds));
  }
  state.librarySarvs = sarvs;
  const audio = page.audio;
  const times = [];
  for (let run = 0; run < runs; run++) {
    const playing = new Promise((resolve) => audio.addEventListener('playing', resolve, { once: true }));
    const start = performance.now();
    await playSarv(sarvs[run % 2]);
    await playing;
    times.push(performance.now() - start);
    audio.pause();
  }
  return { ...summary(times), duration: sarvs[0].duration, completed: sarvs[0].completed };
}
