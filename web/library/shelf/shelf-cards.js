/**
 * Keeps the shelf's cards in step with a list of sarvs, drawing anew only the cards whose sarv
 * shows something else than when they were drawn. A library of thousands of sarvs changes one
 * card at a time (a stored section, a Remove, another page's change); rebuilding every card for
 * each cost seconds of frozen window.
 */
import { cardState, partCount } from './card-state.js';
import { createCard } from './library-card.js';
import { placeInGroups } from './shelf-groups.js';

/** The cards drawn into each shelf element, by sarv id. */
const shelves = new WeakMap();

/**
 * Everything a card shows, in order: equal looks draw equal cards. The open mark is in it because
 * the open card's play button and bar follow the audio element until the sarv closes. Whether some
 * run goes on is not: it only turns Continue off, which is done in place.
 * @param {import('../../pipeline/library/library-store.js').SarvRecord} record
 * @param {{generatingId: string|null, isGenerating: boolean, openId: string|null, recordedElsewhere?: ReadonlySet<string>}} page
 * @returns {unknown[]}
 */
export function cardLook(record, page) {
  return [
    record.title,
    cardState(record, page.generatingId, page.recordedElsewhere),
    record.id === page.openId,
    record.status,
    record.completed,
    record.savedCount,
    partCount(record),
    record.duration,
    record.position,
    record.error,
    record.voiceName,
  ];
}

/**
 * What of the page's state a card's look takes from it, as one number: whether the sarv is the
 * one being made, whether it is the open one, and whether another page records it.
 */
function pageMarks(record, page) {
  return (record.id === page.generatingId ? 1 : 0) + (record.id === page.openId ? 2 : 0) + (page.recordedElsewhere?.has(record.id) ? 4 : 0);
}

/**
 * Whether two looks are the same, field by field: a reload compares every card of the library,
 * and this costs no text to be made for each.
 */
export function sameLook(a, b) {
  return a.length === b.length && a.every((value, index) => Object.is(value, b[index]));
}

/**
 * Draws `records` into `list` in their order, reusing every card whose look is unchanged, and
 * making at most `budget` new cards: the sarvs beyond it wait for the next call, so one task
 * never draws a whole large library. A card's buttons act on the latest record given for its
 * sarv, so a kept card never acts on an older copy.
 * @param {HTMLElement} list the shelf element; its children are the cards
 * @param {import('../../pipeline/library/library-store.js').SarvRecord[]} records
 * @param {{generatingId: string|null, isGenerating: boolean, openId: string|null, recordedElsewhere?: ReadonlySet<string>}} page
 * @param {{play: Function, stop: Function, resume: Function, saveText: Function, remove: Function}} on
 * @param {number} [budget] new cards this call may make
 * @returns {boolean} whether every sarv has its card now
 */
export function drawCards(list, records, page, on, budget = Infinity) {
  const doc = list.ownerDocument;
  const drawn = shelves.get(list) ?? new Map();
  const next = new Map();
  let made = 0;
  let complete = true;
  for (const record of records) {
    let entry = drawn.get(record.id);
    const marks = pageMarks(record, page);
    // The same record with the same marks from the page has the look it had: a reload of
    // thousands of unchanged records need not make and compare a look for each.
    const unchanged = entry !== undefined && entry.lookOf === record && entry.marks === marks;
    const look = unchanged ? entry.look : cardLook(record, page);
    if (entry === undefined || !(unchanged || sameLook(entry.look, look))) {
      if (made >= budget) {
        // Left as it is, an outdated card still beats a gap until its turn comes.
        complete = false;
        if (entry === undefined) continue;
        entry.latest.record = record;
        next.set(record.id, entry);
        continue;
      }
      made += 1;
      const latest = { record };
      const act = (name) => () => on[name](latest.record);
      const handlers = { play: act('play'), stop: act('stop'), resume: act('resume'), saveText: act('saveText'), remove: act('remove') };
      const card = createCard(doc, record, page, handlers);
      // The first button of an unfinished card's state row is its Continue (or Try again).
      const resume = cardState(record, page.generatingId, page.recordedElsewhere) === 'unfinished' ? card.querySelector('.row button') : null;
      entry = { card, look, latest, resume };
    }
    entry.lookOf = record;
    entry.marks = marks;
    if (entry.resume) entry.resume.disabled = page.isGenerating;
    entry.latest.record = record;
    next.set(record.id, entry);
  }
  for (const [id, entry] of drawn) if (next.get(id) !== entry) entry.card.remove();

  // Walks the list once: a card already in its place stays untouched.
  let place = list.firstElementChild;
  for (const { card } of next.values()) {
    if (place === card) place = place.nextElementSibling;
    else list.insertBefore(card, place);
  }
  while (place) {
    const after = place.nextElementSibling;
    place.remove();
    place = after;
  }
  placeInGroups(list);
  shelves.set(list, next);
  return complete;
}
