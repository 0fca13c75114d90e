/**
 * The drawn cassette of a sarv: the art of every shelf card and the player's deck.
 */

/** Cassette colours; a sarv's id picks one, so a sarv keeps its colour everywhere. */
export const cassetteColors = ['#b8654c', '#607aa5', '#6b866c', '#b49a50', '#917294', '#8b8981'];

/**
 * The colour of a sarv's cassette: a 31-multiplier hash of the id over unsigned 32 bits.
 * Iterating by characters means a character beyond the Basic Multilingual Plane counts once,
 * with its first UTF-16 code unit.
 * @param {string} id
 * @returns {string} one of `cassetteColors`
 */
export function cassetteColor(id) {
  let hash = 0;
  for (const character of String(id)) hash = (Math.imul(hash, 31) + character.charCodeAt(0)) >>> 0;
  return cassetteColors[hash % cassetteColors.length];
}

/**
 * The imprint's length of a ready sarv: whole minutes, rounded, never below 1.
 * @param {number} [duration] seconds; absent counts as 0
 * @returns {number}
 */
export function imprintMinutes(duration) {
  return Math.max(1, Math.round((Number.isFinite(duration) ? duration : 0) / 60));
}

function part(doc, className, text) {
  const element = doc.createElement('div');
  element.className = className;
  if (text !== undefined) element.textContent = text;
  return element;
}

/** A line of the label: a marked first word (the brand, the side) and the rest. */
function labelLine(doc, className, markClass, mark, rest) {
  const line = part(doc, className);
  const marked = doc.createElement('span');
  marked.className = markClass;
  marked.textContent = mark;
  const text = doc.createElement('span');
  text.textContent = rest;
  line.append(marked, ' ', text);
  return line;
}

function reelWindow(doc) {
  const band = part(doc, 'cassette-window');
  for (let i = 0; i < 2; i++) {
    const reel = part(doc, 'cassette-reel');
    reel.append(part(doc, 'cassette-hub'));
    band.append(reel);
  }
  return band;
}

/**
 * The cassette art of a sarv. A ready sarv's cassette is a button that runs `action`; any other
 * is an image that tells it is not ready. The drawing itself is hidden from assistive technology.
 * @param {Document} doc
 * @param {{id: string, title: string, status: string, duration?: number, voiceName?: string}} record
 * @param {() => void} action run when a ready cassette is clicked
 * @returns {HTMLElement}
 */
export function createCassette(doc, record, action) {
  const title = record.title ?? '';
  const ready = record.status === 'ready';
  const root = doc.createElement(ready ? 'button' : 'div');
  if (ready) {
    root.type = 'button';
    root.setAttribute('aria-label', `Play ${title}`);
    root.addEventListener('click', () => action());
  } else {
    root.setAttribute('role', 'img');
    root.setAttribute('aria-label', `${title} — audio not ready`);
  }
  root.className = 'cassette';
  root.style.setProperty('--sarv-color', cassetteColor(record.id));

  const label = part(doc, 'cassette-label');
  label.setAttribute('aria-hidden', 'true');
  const length = ready ? `${imprintMinutes(record.duration)} MIN` : 'IN THE MAKING';
  label.append(
    labelLine(doc, 'cassette-imprint', 'cassette-brand', 'QUILLO', length),
    part(doc, 'cassette-caption', title),
    part(doc, 'cassette-rule'),
    reelWindow(doc),
    labelLine(doc, 'cassette-footer', 'cassette-side', 'A', record.voiceName ?? ''),
  );
  const base = part(doc, 'cassette-base');
  base.setAttribute('aria-hidden', 'true');
  root.append(label, base);
  return root;
}
