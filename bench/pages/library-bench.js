/**
 * The library benchmark's in-page half: fills the page's library database
 * with sarvs of realistic size and times the operations, in milliseconds.
 */
import * as library from '/web/pipeline/library/library.js';
import { encodeWav } from '/web/pipeline/sections/section-audio.js';
import { planSections } from '/web/pipeline/sections/section-planning.js';
import { seededRandom } from '/web/test-support/seeded-random.js';

const vocabulary = (
  'the a of and to in is was that it for on with as his they at be this from have or by one had not but what ' +
  'all were when we there can an your which their said if do will each about how up out them then she many some'
).split(' ');

function prose(random, length) {
  const sentences = [];
  let size = 0;
  while (size < length) {
    const words = Array.from({ length: random.int(4, 28) }, () => random.pick(vocabulary));
    const sentence = `${words.join(' ')}.`.replace(/^./, (first) => first.toUpperCase());
    sentences.push(sentence);
    size += sentence.length + 1;
  }
  return sentences.join(' ').slice(0, length);
}

function sarvRecord(random, id, textLength, created) {
  const text = prose(random, textLength);
  return {
    id,
    title: text.slice(0, 40),
    text,
    source: '',
    provider: 'local',
    voice: 'af_heart',
    voiceName: 'Heart',
    model: 'hexgrad/Kokoro-82M',
    parts: planSections(text),
    completed: 0,
    duration: 0,
    position: 0,
    status: 'generating',
    created,
  };
}

async function timed(action) {
  const start = performance.now();
  await action();
  return performance.now() - start;
}

const summary = (times) => {
  const sorted = [...times].sort((a, b) => a - b);
  return { median: sorted[Math.floor(sorted.length / 2)], slowest: sorted.at(-1), runs: sorted.length };
};

/**
 * Stores sections 0 to count − 2 of one sarv, then times storing section
 * count − 1 (whose summary reads all count sections), and then replacing it
 * `runs` times, which does the same work.
 */
export async function benchSaveSection({ count, sectionSeconds, runs }) {
  const random = seededRandom(11);
  // Four distinct tones, so that no two neighbouring sections hold the same bytes.
  const wavs = [0, 1, 2, 3].map((pitch) =>
    encodeWav(Float32Array.from({ length: 24000 * sectionSeconds }, (_, i) => 0.3 * Math.sin(i / (7 + pitch)))),
  );
  const record = sarvRecord(random, crypto.randomUUID(), 450 * count, Date.now());
  await library.putSarv(record);
  const fill = await timed(async () => {
    for (let index = 0; index < count - 1; index++) await library.saveSection(record, index, wavs[index % 4]);
  });
  let stored;
  const first = await timed(async () => {
    stored = await library.saveSection(record, count - 1, wavs[(count - 1) % 4]);
  });
  const again = [];
  for (let run = 0; run < runs; run++) again.push(await timed(() => library.saveSection(record, count - 1, wavs[run % 4])));
  await library.deleteSarv(record.id);
  return {
    fillMs: fill,
    firstMs: first,
    again: summary(again),
    completed: stored.completed,
    sectionBytes: wavs[0].size,
    recordChars: record.text.length,
  };
}

/**
 * Stores `count` sarvs in an emptied library, with text lengths spread
 * log-uniformly from `shortest` to `longest` characters (many short
 * selections, fewer long articles), then times `listSarvs`.
 */
export async function benchListSarvs({ count, shortest, longest, warmRuns, runs }) {
  for (const { id } of await library.listSarvs()) await library.deleteSarv(id);
  const random = seededRandom(5);
  let characters = 0;
  for (let i = 0; i < count; i++) {
    const length = Math.round(shortest * (longest / shortest) ** random.next());
    characters += length;
    await library.putSarv(sarvRecord(random, crypto.randomUUID(), length, random.int(1, 1e12)));
  }
  let listed = 0;
  for (let run = 0; run < warmRuns; run++) listed = (await library.listSarvs()).length;
  const times = [];
  for (let run = 0; run < runs; run++) times.push(await timed(() => library.listSarvs()));
  return { listed, characters, ...summary(times) };
}
