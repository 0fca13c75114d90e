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

/** The drawing inside every cassette, made once per document: cards clone it. */
const drawings = new WeakMap();

function drawing(doc) {
  let template = drawings.get(doc);
  if (!template) {
    template = doc.createElement('template');
    // Spans, since a ready cassette is a button, which holds phrasing content only.
    template.innerHTML =
      '<span class="cassette-label" aria-hidden="true">' +
      '<span class="cassette-imprint"><span class="cassette-brand">QUILLO</span> <span></span></span>' +
      '<span class="cassette-caption"></span><span class="cassette-rule"></span>' +
      '<span class="cassette-window"><span class="cassette-reel"><span class="cassette-hub"></span></span>' +
      '<span class="cassette-reel"><span class="cassette-hub"></span></span></span>' +
      '<span class="cassette-footer"><span class="cassette-side">A</span> <span></span></span></span>' +
      '<span class="cassette-base" aria-hidden="true"></span>';
    drawings.set(doc, template);
  }
  return doc.importNode(template.content, true);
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
  const root = doc.createElement(ready ? 'button' : 'span');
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

  const art = drawing(doc);
  const [label] = art.children;
  label.children[0].lastChild.textContent = ready ? `${imprintMinutes(record.duration)} MIN` : 'IN THE MAKING';
  label.children[1].textContent = title;
  label.children[4].lastChild.textContent = record.voiceName ?? '';
  root.append(art);
  return root;
}
