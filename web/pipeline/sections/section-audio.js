const headerSize = 44;
const sectionRate = 24000;
const bytesPerSecond = sectionRate * 2;

/** Writes the 44-byte header of a mono 16-bit PCM WAV holding `dataSize` bytes of samples. */
function writeHeader(view, dataSize, rate) {
  const ascii = (offset, text) => [...text].forEach((char, i) => view.setUint8(offset + i, char.charCodeAt(0)));
  ascii(0, 'RIFF');
  view.setUint32(4, 36 + dataSize, true);
  ascii(8, 'WAVE');
  ascii(12, 'fmt ');
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true);
  view.setUint16(22, 1, true);
  view.setUint32(24, rate, true);
  view.setUint32(28, rate * 2, true);
  view.setUint16(32, 2, true);
  view.setUint16(34, 16, true);
  ascii(36, 'data');
  view.setUint32(40, dataSize, true);
}

// Section WAVs made here at the sections' rate: a join of one of them alone is that WAV itself.
const ownSections = new WeakSet();

/**
 * Encodes mono float samples as a section WAV (16-bit PCM). Samples are
 * clamped to −1…1 and scaled asymmetrically, so that both ends of the range
 * are reached; NaN becomes silence.
 * @param {ArrayLike<number>} samples nominally in −1…1
 * @param {number} [rate] the sample rate written into the header
 * @returns {Blob} an "audio/wav" Blob of 44 + 2 × samples.length bytes
 */
export function encodeWav(samples, rate = sectionRate) {
  const count = samples.length;
  const buffer = new ArrayBuffer(headerSize + 2 * count);
  writeHeader(new DataView(buffer), 2 * count, rate);
  // This runs once per section, on the way to the first sound, mostly before the engine has
  // optimised it: plain comparisons into a typed array, no calls per sample. Storing into 16 bits
  // truncates toward zero; NaN fails every comparison and becomes 0. Typed arrays hold their
  // numbers little-endian, as a WAV does, on every machine the web engine runs on.
  const pcm = new Int16Array(buffer, headerSize, count);
  for (let i = 0; i < count; i++) {
    const sample = samples[i];
    pcm[i] = sample >= 1 ? 32767 : sample <= -1 ? -32768 : sample < 0 ? sample * 32768 : sample === sample ? sample * 32767 : 0;
  }
  const wav = new Blob([buffer], { type: 'audio/wav' });
  if (rate === sectionRate) ownSections.add(wav);
  return wav;
}

// Every slice of a Blob, and every part of a new Blob, is registered with the browser one call at
// a time (about a millisecond apiece in the application's engine). A section's samples are sliced
// once, and runs of sections are joined once into one part, for every later join of the same
// stored sections: the player's longer loads and the download.
const sampleSlices = new WeakMap();
const runLength = 32;
// A run's joined samples, under its first section; its sections tell whether a list holds the same run.
const runSamples = new WeakMap();

function samplesOf(wav) {
  let samples = sampleSlices.get(wav);
  if (!samples) {
    samples = wav.slice(headerSize);
    sampleSlices.set(wav, samples);
  }
  return samples;
}

/**
 * The samples of section WAVs joined into one Blob, without headers.
 * @param {Blob[]} wavs
 * @returns {Blob}
 */
export function joinSamples(wavs) {
  return new Blob(wavs.map(samplesOf));
}

/** The joined run that starts at `start` when the list holds all of its sections there, else null. */
function joinedRunAt(wavs, start) {
  const run = runSamples.get(wavs[start]);
  return run && run.sections.every((wav, offset) => wavs[start + offset] === wav) ? run : null;
}

/** The samples of the sections in order, as few Blob parts as what was readied allows. */
function sampleParts(wavs) {
  const parts = [];
  for (let index = 0; index < wavs.length; ) {
    const run = joinedRunAt(wavs, index);
    parts.push(run ? run.samples : samplesOf(wavs[index]));
    index += run ? run.sections.length : 1;
  }
  return parts;
}

/**
 * Sections whose samples were joined elsewhere (in a worker, whose Blobs go with it) into one
 * Blob: each stands for one section WAV of the given size, and joins take the whole run as one
 * part. They can be joined only together, in this order.
 * @param {Blob} samples the sections' samples, joined
 * @param {number[]} sizes each section WAV's size in bytes, header included
 * @returns {{size: number}[]}
 */
export function sectionsInRun(samples, sizes) {
  const sections = sizes.map((size) => ({ size }));
  if (sections.length > 0) runSamples.set(sections[0], { sections, samples });
  return sections;
}

// Sections of a long finished sarv that were not read: their lengths are known only together.
const unread = new WeakSet();

/**
 * Stand-ins for `count` stored sections that were not read, `seconds` long together: they give a
 * list the right length in sections and in time, and a join can only leave them silent (see
 * `silentSectionCount`). Each one's own length is a share of the whole, not its section's.
 * @param {number} count
 * @param {number} seconds
 * @returns {{size: number}[]}
 */
export function unreadSections(count, seconds) {
  const bytes = 2 * Math.max(0, Math.round(seconds * sectionRate));
  const share = 2 * Math.floor(bytes / 2 / count);
  return Array.from({ length: count }, (_, index) => {
    const section = { size: headerSize + (index === count - 1 ? bytes - share * (count - 1) : share) };
    unread.add(section);
    return section;
  });
}

/**
 * Whether a section of a list stands for one that was not read.
 * @param {object} section
 * @returns {boolean}
 */
export const isUnread = (section) => unread.has(section);

// Silence stands in for sections a join leaves out, in parts of this many zero bytes: one Blob
// of them is made once, and every stand-in refers to it instead of holding bytes of its own.
const silenceBlock = 4 << 20;
let zeros = null;

/** Parts of `bytes` zero bytes in all. */
function silence(bytes) {
  zeros ??= new Blob([new Uint8Array(silenceBlock)]);
  const parts = [];
  for (let left = bytes; left > 0; left -= silenceBlock) parts.push(left >= silenceBlock ? zeros : zeros.slice(0, left));
  return parts;
}

/**
 * How many of the first sections a join may leave silent so that section `wanted` and those after
 * it are heard: `wanted`, or the start of the run of sections joined elsewhere that holds it (such
 * a run joins only whole).
 * @param {Array<Blob | {size: number}>} wavs
 * @param {number} wanted
 * @returns {number}
 */
export function silentSectionCount(wavs, wanted) {
  let start = 0;
  while (start < wavs.length) {
    const next = start + (joinedRunAt(wavs, start)?.sections.length ?? 1);
    if (next > wanted) break;
    start = next;
  }
  return start;
}

/**
 * Joins section WAVs into one WAV that plays them in order. Only a new
 * header is written; the samples are slices of the given Blobs, so nothing
 * is decoded or copied here, and re-joining on every player load stays cheap.
 * The inputs' headers are not read: they must be section WAVs at 24,000 Hz.
 * @param {Array<Blob | {size: number}>} wavs section WAVs, or sections from `sectionsInRun`
 * @param {{silent?: number}} [options] `silent`: the first sections are silence of their length,
 *   so that a join far into a long sarv need not slice the sections before (see
 *   `silentSectionCount`)
 * @returns {Promise<Blob>} an "audio/wav" Blob
 */
export async function joinWavs(wavs, { silent = 0 } = {}) {
  // The first sound of a reading waits for this join: one section needs no new Blob.
  if (wavs.length === 1 && ownSections.has(wavs[0])) return wavs[0];
  let dataSize = 0;
  let silentSize = 0;
  wavs.forEach((wav, index) => {
    dataSize += wav.size - headerSize;
    if (index < silent) silentSize += wav.size - headerSize;
  });
  const view = new DataView(new ArrayBuffer(headerSize));
  writeHeader(view, dataSize, sectionRate);
  return new Blob([view.buffer, ...silence(silentSize), ...sampleParts(wavs.slice(silent))], { type: 'audio/wav' });
}

/**
 * Readies the sections for joining one run at a time, giving the page's thread back between
 * runs, so that a later `joinWavs` of them is one short step instead of a long task.
 * @param {Array<Blob | {size: number}>} wavs
 * @param {{wanted?: () => boolean}} [options] stops early once `wanted` is false
 * @returns {Promise<boolean>} whether every section was readied
 */
export async function readyForJoining(wavs, { wanted = () => true } = {}) {
  for (let start = 0; start < wavs.length; ) {
    if (!wanted()) return false;
    const run = joinedRunAt(wavs, start);
    if (run || isUnread(wavs[start])) {
      start += run ? run.sections.length : 1;
      continue;
    }
    // A new run ends where one joined before begins, or at a section not read.
    let end = start + 1;
    while (end < Math.min(wavs.length, start + runLength) && !joinedRunAt(wavs, end) && !isUnread(wavs[end])) end++;
    const sections = wavs.slice(start, end);
    if (sections.length < runLength) sections.forEach(samplesOf);
    else runSamples.set(sections[0], { sections, samples: joinSamples(sections) });
    start += sections.length;
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
  return wanted();
}

/**
 * Whether a stored section holds a WAV, judged by its first 12 bytes ("RIFF", a size, "WAVE"):
 * enough to tell a section from other audio or from a file whose bytes can no longer be read.
 * @param {unknown} blob
 * @returns {Promise<boolean>}
 */
export async function isSectionWav(blob) {
  if (!(blob instanceof Blob) || blob.size < headerSize) return false;
  try {
    const bytes = new Uint8Array(await blob.slice(0, 12).arrayBuffer());
    const ascii = (from, to) => String.fromCharCode(...bytes.subarray(from, to));
    return ascii(0, 4) === 'RIFF' && ascii(8, 12) === 'WAVE';
  } catch {
    return false;
  }
}

/**
 * The playing time of a section WAV, from its size alone. The player, the
 * summaries and the reader all use this, so their times agree.
 * @param {{size: number}} wav a section WAV (any Blob-like with a byte size)
 * @returns {number} seconds
 */
export function wavDuration(wav) {
  return (wav.size - headerSize) / bytesPerSecond;
}

/**
 * The playing time of section WAVs one after another.
 * @param {{size: number}[]} wavs
 * @returns {number} seconds
 */
export const wavsDuration = (wavs) => wavs.reduce((seconds, wav) => seconds + wavDuration(wav), 0);
