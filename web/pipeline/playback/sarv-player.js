import { isUnread, joinWavs, readyForJoining, silentSectionCount, wavDuration, wavsDuration } from '../sections/section-audio.js';

/** Page-wide: the player that drives each audio element, for the element functions. */
const players = new WeakMap();

// Seconds of audio beyond the starting point in the first load of an open. Joining costs about
// a millisecond per section, so a long sarv starts from its first sections; the rest is readied
// for joining while it plays, and the player carries on into it at the end of the first load.
const firstLoadLead = 30;

/** Resolves once the element's audio is under way, or at once when it is not meant to play. */
export function whenPlaying(audio, meantToPlay) {
  if (!meantToPlay || (!audio.paused && audio.readyState >= audio.HAVE_FUTURE_DATA)) return Promise.resolve();
  return new Promise((resolve) => audio.addEventListener('playing', () => resolve(), { once: true }));
}

// A check of the element's time every few milliseconds, while nothing else runs on the thread.
const timeCheckMs = 2;
// An element whose time has not moved by then has a hold-up of its own: the page's work goes on.
const timeMovingBoundMs = 400;

/**
 * Resolves once the element's time moves from where it is, or once it pauses: its "playing" event
 * comes before the sound, whose start still needs the page's thread, so work that can wait for
 * the sound waits for this.
 * @param {HTMLMediaElement} audio
 * @returns {Promise<void>}
 */
export function whenTimeMoves(audio) {
  const from = audio.currentTime;
  const started = performance.now();
  return new Promise((resolve) => {
    const check = () => {
      if (audio.currentTime !== from || audio.paused || performance.now() - started > timeMovingBoundMs) resolve();
      else setTimeout(check, timeCheckMs);
    };
    check();
  });
}

/** The index of the section that plays at `seconds`; the list's length beyond its end. */
function sectionAt(sections, seconds) {
  let end = 0;
  for (let index = 0; index < sections.length; index++) {
    end += wavDuration(sections[index]);
    if (end > seconds) return index;
  }
  return sections.length;
}

/** Whether a section that was read plays at `seconds`. */
function reaches(sections, seconds) {
  const index = sectionAt(sections, seconds);
  return index < sections.length && !isUnread(sections[index]);
}

/** The index of the first section from `from` on that was not read; the list's length when all were. */
function readUntil(sections, from) {
  let index = from;
  while (index < sections.length && !isUnread(sections[index])) index++;
  return index;
}

/** Seconds from the start to the start of section `index`. */
const secondsBefore = (sections, index) => wavsDuration(sections.slice(0, index));

/** How many sections the first load of an open takes: up to the position and the lead beyond. */
function firstLoadLength(sections, position) {
  let seconds = 0;
  for (let count = 1; count <= sections.length; count++) {
    seconds += wavDuration(sections[count - 1]);
    if (seconds >= position + firstLoadLead) return count;
  }
  return sections.length;
}

/**
 * The player registered for an audio element, if any.
 * @param {HTMLMediaElement} audio
 * @returns {SarvPlayer | undefined}
 */
export function playerOf(audio) {
  return players.get(audio);
}

/**
 * Plays the contiguous sections of one sarv on one audio element while later
 * sections are still being made. The sections are joined into one WAV behind
 * an object URL; when playback reaches the end of what is loaded and more is
 * coming, the player waits, and the next section that arrives is loaded as a
 * longer WAV that carries on from the same point.
 *
 * The player owns the element's source and its `onloadedmetadata` slot.
 * It dispatches "bufferchange" on the element whenever its state changes.
 */
export class SarvPlayer {
  #audio;
  #onChange;
  #onError;
  #urls;
  #sections = [];
  #done = false;
  #loadedCount = 0;
  #sourceUrl = null;
  // Raised by every load and by clear; a load that finds it moved on was overtaken.
  #loadCounter = 0;
  #replacing = false;
  #targetPosition = 0;
  #playIntent = false;
  #waiting = false;
  #rate;
  // The whole sarv's length when it is known before all of it is loaded (a finished sarv).
  #length = NaN;
  // A seek beyond the sections the player has: it loads once they arrive.
  #seekPending = false;
  // Reads the sections that reach a point beyond the list, for a seek there; null when none may be read.
  #readUpTo = null;
  // Raised by every readying of the sections and by `stopReadying`; a readying that finds it moved on stops.
  #readying = 0;
  // A source may leave silent the sections before its starting point (a long finished sarv): the
  // audio before this many seconds is silence, and a seek there loads it.
  #silentUntil = 0;

  /**
   * Creates the player and registers it for the element, replacing an earlier one.
   * @param {HTMLMediaElement} audio
   * @param {object} [options]
   * @param {() => void} [options.onChange] called after every "bufferchange"
   * @param {(error: unknown) => void} [options.onError] called when a play attempt
   *   that the player started itself is refused
   * @param {{createObjectURL(blob: Blob): string, revokeObjectURL(url: string): void}} [options.urls]
   */
  constructor(audio, { onChange = () => {}, onError = () => {}, urls = URL } = {}) {
    this.#audio = audio;
    this.#onChange = onChange;
    this.#onError = onError;
    this.#urls = urls;
    this.#rate = audio.playbackRate || 1;
    audio.addEventListener('ended', () => this.#reachedEnd());
    players.set(audio, this);
  }

  /** Playback reached the end of the loaded sections, or a seek went beyond them, and waits for more. */
  get waiting() {
    return this.#waiting || this.#seekPending;
  }

  /** Waiting, or loading with the intent to play: pages show such a player as playing. */
  get intendsPlayback() {
    return this.#waiting || (this.#replacing && this.#playIntent);
  }

  /** A load is under way, until the new source's metadata has loaded. */
  get replacing() {
    return this.#replacing;
  }

  /** Seconds: where the load under way will start, otherwise the element's time. */
  get position() {
    return this.#replacing ? this.#targetPosition : this.#audio.currentTime;
  }

  /**
   * Seconds: the whole sarv's length when it was given, else the element's duration (what is
   * loaded of a sarv still being made).
   */
  get duration() {
    return Number.isFinite(this.#length) ? this.#length : this.#audio.duration;
  }

  /** The playback rate, applied to the element at once and after every load. */
  get rate() {
    return this.#rate;
  }

  set rate(rate) {
    this.#rate = rate;
    this.#applyRate();
  }

  /**
   * Starts over with the sections of a sarv.
   * @param {Blob[]} sections the contiguous section WAVs, in index order
   * @param {{done?: boolean, position?: number, autoplay?: boolean, length?: number,
   *   readUpTo?: (seconds: number) => Promise<Blob[]>}} [options]
   *   `length`: the whole sarv's seconds, for a finished sarv opened with its first sections (a
   *   sarv `done` is as long as its sections); with it, the sources leave silent the sections
   *   before their starting point, and every seek goes through `seek`. `readUpTo`: the contiguous sections that reach past a point, read for a seek there.
   * @returns {Promise<void>} once the new source is set, before its metadata loads
   */
  async open(sections, { done = false, position = 0, autoplay = false, length = NaN, readUpTo = null } = {}) {
    this.clear();
    this.#sections = [...sections];
    this.#done = done;
    // Given every section, the player knows the whole length, however few its first load holds.
    this.#length = done ? wavsDuration(this.#sections) : length;
    this.#readUpTo = readUpTo;
    await this.#load(position, autoplay, firstLoadLength(this.#sections, position));
  }

  /**
   * Takes the sarv's longer section list; a playback waiting at the end
   * continues with it. Playback in the middle is not interrupted: the new
   * sections are loaded when it reaches the end.
   * @param {Blob[]} sections
   * @param {boolean} done no further sections will come
   * @returns {Promise<void>}
   */
  update(sections, done) {
    this.#sections = [...sections];
    this.#done = done;
    // Every section is known now: the sarv is as long as they are.
    if (done && Number.isFinite(this.#length)) this.#length = wavsDuration(this.#sections);
    if (this.#seekPending && (done || this.#reaches(this.#targetPosition))) {
      const target = Number.isFinite(this.duration) ? Math.min(this.#targetPosition, this.duration) : this.#targetPosition;
      return this.#load(target, this.#playIntent, this.#seekLoadLength(target));
    }
    this.#announce();
    if (!this.#replacing && !this.#waiting && this.#sections.length > this.#loadedCount) this.#readyTheRest();
    return this.#resume();
  }

  /**
   * Plays with intent: after the end of an unfinished sarv this waits for, or
   * loads, the next sections instead of starting again from the beginning.
   * @returns {Promise<void>} rejects when the element refuses to play
   */
  start() {
    this.#playIntent = true;
    if (this.#replacing) return Promise.resolve();
    if (this.#audio.ended && this.#moreExpected()) {
      this.#waiting = true;
      this.#announce();
      return this.#resume();
    }
    return this.#audio.play();
  }

  /**
   * Moves playback to a point of the sarv, within its whole length: at once within the loaded
   * audio, else by a load from there when the sections it has reach that point read (a finished
   * sarv's load takes as much as an open there would; sections read elsewhere join only as whole
   * runs, and a run's join is one short step), or once they arrive.
   * @param {number} seconds
   */
  seek(seconds) {
    if (this.#sections.length === 0) return;
    const target = Math.min(Math.max(seconds, 0), Number.isFinite(this.duration) ? this.duration : 0);
    const audio = this.#audio;
    if (!this.#replacing && target >= this.#silentUntil && target <= audio.duration) {
      audio.currentTime = target;
      return;
    }
    const play = this.#replacing ? this.#playIntent : !audio.paused || this.#waiting;
    this.#waiting = false;
    if (this.#reaches(target)) {
      this.#seekPending = false;
      this.#load(target, play, this.#seekLoadLength(target)).catch(this.#onError);
      return;
    }
    this.#waitForSections(target, play);
  }

  /** Waits silent at `target` for the sections that reach it, and has them read. */
  #waitForSections(target, play) {
    // A load under way would end at the old place: it is overtaken, and the element waits silent.
    this.#loadCounter++;
    this.#seekPending = true;
    this.#replacing = true;
    this.#targetPosition = target;
    this.#playIntent = play;
    this.#audio.onloadedmetadata = null;
    this.#audio.pause();
    this.#announce();
    this.#readFor(target);
  }

  /** Reads the sections that reach `target` for the seek that waits there, unless they arrive first. */
  #readFor(target) {
    const sections = this.#sections;
    const reading = this.#readUpTo?.(target);
    reading
      ?.then((read) => {
        if (this.#seekPending && this.#sections === sections && reaches(read, target)) this.update(read, this.#done);
      })
      .catch(this.#onError);
  }

  /** Gives up waiting and the intent to play. */
  cancelWait() {
    this.#waiting = false;
    this.#playIntent = false;
    this.#announce();
  }

  /**
   * Forgets the sarv: overtakes any load, pauses the element and revokes the
   * source URL. The element keeps its source attribute; pages that want it
   * emptied remove it after this.
   */
  clear() {
    this.#loadCounter++;
    this.#waiting = false;
    this.#replacing = false;
    this.#playIntent = false;
    this.#sections = [];
    this.#loadedCount = 0;
    this.#done = true;
    this.#length = NaN;
    this.#seekPending = false;
    this.#readUpTo = null;
    this.#silentUntil = 0;
    this.#audio.onloadedmetadata = null;
    this.#audio.pause();
    if (this.#sourceUrl) this.#urls.revokeObjectURL(this.#sourceUrl);
    this.#sourceUrl = null;
  }

  /** Whether the sections the player has reach `seconds` past their start, read. */
  #reaches(seconds) {
    return reaches(this.#sections, seconds);
  }

  /**
   * How many sections the load of a seek takes: for a finished sarv, as an open there would, so
   * that sections just read need not all be sliced before the sound; else all.
   */
  #seekLoadLength(target) {
    return Number.isFinite(this.#length) ? firstLoadLength(this.#sections, target) : this.#sections.length;
  }

  #moreExpected() {
    return !this.#done || this.#sections.length > this.#loadedCount;
  }

  #applyRate() {
    // A new source makes the element take its default rate, so both are set.
    this.#audio.defaultPlaybackRate = this.#rate;
    this.#audio.playbackRate = this.#rate;
  }

  #announce() {
    const view = this.#audio.ownerDocument?.defaultView ?? globalThis;
    this.#audio.dispatchEvent(new view.Event('bufferchange'));
    this.#onChange();
  }

  #reachedEnd() {
    if (!this.#moreExpected()) return;
    this.#waiting = true;
    this.#announce();
    this.#resume().catch(this.#onError);
  }

  async #resume() {
    if (!this.#waiting || this.#replacing) return;
    if (this.#sections.length > this.#loadedCount) {
      this.#waiting = false;
      // The next sections were not read: playback goes on once they are, as after a seek there.
      if (isUnread(this.#sections[this.#loadedCount])) return this.#waitForSections(this.#audio.currentTime, true);
      await this.#load(this.#audio.currentTime, true);
    } else if (this.#done) {
      this.#waiting = false;
      this.#announce();
    }
  }

  /** Slices the sections not yet loaded while the loaded ones play, until the list changes. */
  #readyTheRest() {
    const sections = this.#sections;
    const readying = ++this.#readying;
    readyForJoining(sections, { wanted: () => this.#sections === sections && this.#readying === readying }).catch(this.#onError);
  }

  /**
   * Stops readying the sections for later joins, until the next load or list: work that comes
   * first (the open of another sarv) has the page's thread. Playback goes on; a later load joins
   * what was not readied.
   */
  stopReadying() {
    this.#readying++;
  }

  async #load(position, play, count = this.#sections.length) {
    const load = ++this.#loadCounter;
    this.#seekPending = false;
    this.#replacing = true;
    this.#targetPosition = position;
    this.#playIntent = play;
    const starting = sectionAt(this.#sections, position);
    const sections = this.#sections.slice(0, Math.min(count, readUntil(this.#sections, starting)));
    // A long finished sarv need not join what comes before its starting point: it plays at once
    // from there, and a seek back loads again.
    const silent = Number.isFinite(this.#length) ? silentSectionCount(sections, starting) : 0;
    const joined = await joinWavs(sections, { silent });
    if (load !== this.#loadCounter) return;

    const url = this.#urls.createObjectURL(joined);
    const audio = this.#audio;
    audio.onloadedmetadata = () => {
      if (load !== this.#loadCounter) return;
      // A seek to where the element already is would still make the first sound wait for it.
      const start = Math.min(position, audio.duration);
      if (start !== audio.currentTime) audio.currentTime = start;
      this.#replacing = false;
      this.#applyRate();
      if (this.#playIntent) audio.play().catch(this.#onError);
      this.#announce();
      // Readying the rest competes with the start of playback for the page and the browser: it
      // waits for the sound itself, which comes after the "playing" event. A sarv not played yet
      // is readied once it plays.
      if (this.#sections.length > sections.length) {
        audio.addEventListener('playing', () => whenTimeMoves(audio).then(() => load === this.#loadCounter && this.#readyTheRest()), { once: true });
      }
    };
    if (this.#sourceUrl) this.#urls.revokeObjectURL(this.#sourceUrl);
    this.#sourceUrl = url;
    this.#loadedCount = sections.length;
    this.#silentUntil = secondsBefore(sections, silent);
    audio.src = url;
    this.#announce();
  }
}
