/**
 * Lays a sarv's text out section by section and marks the part that the page's audio element is
 * speaking, keeping it in view while the sarv plays.
 */
import { playerOf } from '../../pipeline/playback/sarv-player.js';
import { bandMargin, findSectionAt, findWordAt, locateSections, scrollToShow, timeNextSections } from './reading-layout.js';

const markClass = 'reading-current';
const refreshEvents = ['timeupdate', 'seeking', 'seeked', 'ended', 'loadedmetadata', 'play'];

/**
 * @typedef {object} LocatedSection
 * @property {HTMLElement} span the element holding the section's text
 * @property {Array<[number, number]>} tokens each word's offsets in the text
 * @property {number} endOffset
 * @property {number} start seconds, once timed
 * @property {number} end
 * @property {Array<{span: HTMLElement, start: number, end: number}>|null} words word spans,
 *   when word timings apply
 */

/** Marks and follows the spoken part of one sarv's text. */
export class ReadingHighlighter {
  #container;
  #audio;
  #text;
  /** @type {LocatedSection[]} */
  #sections = [];
  // Section ends in a flat array: the search on every frame reads nothing else.
  #ends;
  #timedCount = 0;
  #runningEnd = 0;
  /** @type {Element|null} */
  #marked = null;
  #frame = 0;
  #refresh = () => this.#runRefresh();
  #onResize = () => {
    if (!this.#audio.paused) this.#keepInView();
  };

  /**
   * Lays out the record's text in the container and starts following the audio element.
   * @param {HTMLElement} container
   * @param {HTMLMediaElement} audio
   * @param {{text: string, parts?: string[]}} record
   */
  constructor(container, audio, record) {
    this.#container = container;
    this.#audio = audio;
    this.#text = String(record.text ?? '');
    this.#layOut(record.parts);
    this.#ends = new Float64Array(this.#sections.length);
    for (const name of refreshEvents) audio.addEventListener(name, this.#refresh);
    this.#window.addEventListener('resize', this.#onResize);
  }

  get #window() {
    return this.#container.ownerDocument.defaultView;
  }

  /**
   * Times the sections that the stored chunks now complete, in order, and splits them into word
   * spans where their word timings fit.
   * @param {Array<{index: number, blob: Blob, words?: Array<[number, number]>}>} chunks the
   *   sarv's stored sections in index order
   */
  update(chunks) {
    const timings = timeNextSections(
      { wordCounts: this.#sections.map((section) => section.tokens.length), timedCount: this.#timedCount, runningEnd: this.#runningEnd },
      chunks,
    );
    for (const { index, start, end, words } of timings) {
      const section = this.#sections[index];
      section.start = start;
      section.end = end;
      this.#ends[index] = end;
      if (words) section.words = this.#splitIntoWords(section, words);
      this.#timedCount = index + 1;
      this.#runningEnd = end;
    }
    this.#runRefresh();
  }

  /**
   * Brings the spoken part into view while the sarv plays: the text has just been shown, and its
   * mark may have moved while it was hidden, where nothing can be scrolled to.
   */
  revealMark() {
    if (this.#audio.paused) return;
    this.highlightCurrent();
    this.#keepInView();
  }

  /** Stops following the audio; the text and the mark stay until the next layout. */
  dispose() {
    for (const name of refreshEvents) this.#audio.removeEventListener(name, this.#refresh);
    this.#window.removeEventListener('resize', this.#onResize);
    if (this.#frame) this.#window.cancelAnimationFrame(this.#frame);
    this.#frame = 0;
  }

  #layOut(parts) {
    const doc = this.#container.ownerDocument;
    const places = locateSections(this.#text, parts);
    const nodes = [];
    let previousEnd = 0;
    for (const { tokens, endOffset } of places) {
      const firstWord = tokens[0][0];
      const span = doc.createElement('span');
      span.textContent = this.#text.slice(firstWord, endOffset);
      nodes.push(this.#text.slice(previousEnd, firstWord), span);
      this.#sections.push({ span, tokens, endOffset, start: 0, end: 0, words: null });
      previousEnd = endOffset;
    }
    nodes.push(this.#text.slice(previousEnd));
    this.#container.replaceChildren(...nodes.filter((node) => node !== ''));
  }

  #splitIntoWords(section, timings) {
    const doc = this.#container.ownerDocument;
    const nodes = [];
    const words = [];
    let previousEnd = section.tokens[0][0];
    section.tokens.forEach(([wordStart, wordEnd], position) => {
      const span = doc.createElement('span');
      span.textContent = this.#text.slice(wordStart, wordEnd);
      if (wordStart > previousEnd) nodes.push(this.#text.slice(previousEnd, wordStart));
      nodes.push(span);
      words.push({ span, start: timings[position][0], end: timings[position][1] });
      previousEnd = wordEnd;
    });
    // The mark may sit on the section span, which stays: only its content is replaced.
    section.span.replaceChildren(...nodes);
    return words;
  }

  #isRendered() {
    return this.#container.getClientRects().length > 0;
  }

  #runRefresh() {
    this.highlightCurrent();
    if (!this.#frame) this.#frameStep();
  }

  #frameStep() {
    this.#frame = 0;
    if (this.#audio.paused || this.#audio.ended || this.#timedCount === 0) return;
    if (this.#isRendered()) this.highlightCurrent();
    this.#frame = this.#window.requestAnimationFrame(() => this.#frameStep());
  }

  /**
   * Marks the section, or word, that the audio element's current time falls in. While the sarv's
   * player swaps in a longer source the element's time starts again from 0 for a moment: that is
   * no place in the sarv, so the mark and the scroll position stay where the listener is.
   */
  highlightCurrent() {
    if (playerOf(this.#audio)?.replacing) return;
    const time = this.#audio.currentTime;
    const found = findSectionAt(this.#ends, this.#timedCount, time);
    let element = null;
    if (found < this.#timedCount && !this.#audio.ended) {
      const section = this.#sections[found];
      if (section.words) element = section.words[findWordAt(section.words, time - section.start)]?.span ?? null;
      else element = section.span;
    }
    if (element === this.#marked) return;
    this.#marked?.classList.remove(markClass);
    element?.classList.add(markClass);
    this.#marked = element;
    this.#keepInView();
  }

  #keepInView() {
    if (!this.#marked || !this.#isRendered()) return;
    const view = this.#window;
    const player = this.#container.ownerDocument.getElementById('reading-player');
    const bottom = Math.min(view.innerHeight, player ? player.getBoundingClientRect().top : Infinity) - bandMargin;
    const delta = scrollToShow(this.#marked.getBoundingClientRect(), { top: bandMargin, bottom });
    // Never animated: a smooth scroll would trail behind the voice and fight the next one.
    if (delta !== 0) view.scrollBy({ top: delta, left: 0, behavior: 'instant' });
  }
}
