/**
 * The first sound of a reading through a running Web Audio context. An audio element starting a
 * new source takes about 20 ms beyond the voice (the blob's load, the demuxer, the decoder's
 * preroll, the output's start); a buffer source on a context that already runs starts at the
 * context's next render callback. So the bridge plays the sections, back to back and without a
 * seam, while the element plays the same sarv muted and stays the timeline every control reads
 * (its time, its play state, the media session). At the first control the user touches, the
 * element is unmuted where the bridge had got to, and the bridge falls silent for the rest of
 * the reading.
 */
import { playerOf } from './sarv-player.js';
import { firstChannelSamples, readWavLayout } from '../sections/wav-samples.js';

const sectionRate = 24000;
// Sections are turned into buffers only this far ahead of the sound: a long reading recorded
// faster than it plays holds its sections as WAVs (which the reading keeps anyway), not as
// buffers at the output's rate.
const scheduleLeadSeconds = 10;

// How long work waits for the start of the sound at most.
const markerPatienceMs = 50;

/** Page-wide: the bridge of each audio element, for the controls. */
const bridges = new WeakMap();

/**
 * Creates the page's audio context and gets it running while the page is idle: a render quantum of
 * silence brings up what a first buffer source otherwise waits for. Gives null where the engine
 * has no Web Audio.
 * @param {Window} win
 * @returns {AudioContext | null}
 */
export function startAudioContext(win) {
  if (!win.AudioContext) return null;
  const context = new win.AudioContext();
  const warm = context.createBufferSource();
  warm.buffer = context.createBuffer(1, 128, context.sampleRate);
  warm.connect(context.destination);
  warm.start();
  return context;
}

/**
 * The bridge registered for an audio element, if any.
 * @param {HTMLMediaElement} audio
 * @returns {SoundBridge | undefined}
 */
export function bridgeOf(audio) {
  return bridges.get(audio);
}

/**
 * Ends the element's bridge, if one sounds, before a control acts on the element: the element is
 * moved to the place the listener has heard and unmuted, so what the control does starts from there.
 * @param {HTMLMediaElement} audio
 */
export function handOverSound(audio) {
  const heard = bridgeOf(audio)?.stop();
  if (heard === undefined || heard === null) return;
  const player = playerOf(audio);
  if (player) player.seek(heard);
  else audio.currentTime = heard;
}

/** Float samples of a section WAV as the voice gave them (a 16-bit section, read back). */
async function samplesOfWav(wav) {
  const bytes = new Uint8Array(await wav.arrayBuffer());
  const layout = readWavLayout(bytes);
  return layout ? firstChannelSamples(bytes, layout) : new Float32Array(0);
}

/**
 * Plays a reading's sections through a running audio context while the element, muted, keeps
 * the timeline; see the module's comment.
 */
export class SoundBridge {
  #context;
  #audio;
  #active = false;
  // Raised by every begin and stop; a section read for an earlier reading is dropped.
  #reading = 0;
  // The sections not yet scheduled: samples at hand, or WAVs to read.
  #pending = [];
  #scheduling = false;
  // The context's time at which the next section starts, and its place in the sarv in seconds.
  #nextAt = 0;
  #nextPlace = 0;
  // What is scheduled: each source with its start in the context and in the sarv.
  #scheduled = [];

  /**
   * Creates the bridge and registers it for the element.
   * @param {HTMLMediaElement} audio
   * @param {AudioContext | null} context the page's context (see `startAudioContext`)
   */
  constructor(audio, context) {
    this.#audio = audio;
    this.#context = context;
    bridges.set(audio, this);
  }

  /** Whether the bridge makes the reading's sound now. */
  get active() {
    return this.#active;
  }

  /**
   * Seconds into the sarv that the listener has heard while the bridge sounds: the muted element
   * started after the bridge and runs that much behind.
   * @returns {number | null} null when the bridge is silent
   */
  get heard() {
    return this.#active ? this.#heardPlace() : null;
  }

  /**
   * Starts a reading's sound with its first section, when the context runs; the element is
   * muted from now on until the bridge stops.
   * @param {ArrayLike<number>} samples the first section as the voice gave them, at 24,000 Hz
   * @returns {boolean} whether the bridge sounds; otherwise the element must
   */
  begin(samples) {
    this.stop();
    if (this.#context?.state !== 'running') return false;
    this.#reading++;
    this.#active = true;
    this.#audio.muted = true;
    this.#nextAt = this.#context.currentTime;
    this.#nextPlace = 0;
    this.#schedule(samples);
    return true;
  }

  /**
   * Resolves once the context has rendered the start of the sound (a silent marker that starts
   * with it has ended), so that work which can wait leaves the machine to the first render; at
   * once when the bridge is silent.
   * @returns {Promise<void>}
   */
  whenSounding() {
    const first = this.#scheduled[0];
    if (!this.#active || !first) return Promise.resolve();
    const context = this.#context;
    const marker = context.createBufferSource();
    marker.buffer = context.createBuffer(1, 1, context.sampleRate);
    marker.connect(context.destination);
    return new Promise((resolve) => {
      marker.onended = () => {
        marker.disconnect();
        resolve();
      };
      // A context that stops running never ends the marker: the work goes on without it.
      setTimeout(resolve, markerPatienceMs);
      marker.start(first.at);
    });
  }

  /**
   * Takes the reading's next section; it sounds right after the one before, or once it is read
   * when the sound has caught up with the recording.
   * @param {Blob} wav its section WAV
   */
  add(wav) {
    if (!this.#active) return;
    this.#pending.push(wav);
    this.#scheduleAhead();
  }

  /**
   * Silences the bridge and unmutes the element.
   * @returns {number | null} seconds into the sarv that the listener has heard, or null when the
   *   bridge was not sounding
   */
  stop() {
    if (!this.#active) return null;
    const heard = this.#heardPlace();
    this.#reading++;
    this.#active = false;
    this.#pending = [];
    this.#scheduling = false;
    for (const { source } of this.#scheduled) {
      source.onended = null;
      source.stop();
      source.disconnect();
    }
    this.#scheduled = [];
    this.#audio.muted = false;
    return heard;
  }

  /** The sarv's seconds at the sample leaving for the output now (or the last one sent). */
  #heardPlace() {
    const context = this.#context;
    const now = context.getOutputTimestamp?.().contextTime || context.currentTime;
    let place = 0;
    for (const { at, from, seconds } of this.#scheduled) {
      if (now < at) break;
      place = from + Math.min(now - at, seconds);
    }
    return place;
  }

  #schedule(samples) {
    const context = this.#context;
    const buffer = context.createBuffer(1, Math.max(samples.length, 1), sectionRate);
    buffer.copyToChannel(samples instanceof Float32Array ? samples : Float32Array.from(samples), 0);
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.connect(context.destination);
    // A section that comes after the sound has caught up starts now, after a pause like the one
    // the element makes when it waits for a section.
    const at = Math.max(this.#nextAt, context.currentTime);
    source.start(at);
    const entry = { source, at, from: this.#nextPlace, seconds: samples.length / sectionRate };
    this.#scheduled.push(entry);
    this.#nextAt = at + entry.seconds;
    this.#nextPlace += entry.seconds;
    source.onended = () => {
      source.disconnect();
      // The entry before the one that ended is no longer needed to tell the heard place.
      const index = this.#scheduled.indexOf(entry);
      if (index > 0) this.#scheduled.splice(0, index);
      this.#scheduleAhead();
    };
  }

  /** Turns pending sections into buffers while the scheduled sound reaches less than the lead. */
  async #scheduleAhead() {
    if (this.#scheduling) return;
    this.#scheduling = true;
    const reading = this.#reading;
    try {
      while (this.#pending.length > 0 && this.#nextAt - this.#context.currentTime < scheduleLeadSeconds) {
        const samples = await samplesOfWav(this.#pending[0]);
        if (reading !== this.#reading) return;
        this.#pending.shift();
        this.#schedule(samples);
      }
    } finally {
      if (reading === this.#reading) this.#scheduling = false;
    }
  }
}
