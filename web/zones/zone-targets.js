/**
 * The drop targets of the zones overlay: one element per zone, made on first
 * need and kept for the life of the page, so that later drags fade the same
 * elements in and out.
 */

/** How far inside its rectangle a target is drawn, in CSS pixels. */
const inset = 2;

/**
 * @typedef {object} ZoneTarget
 * @property {'bottom' | 'left' | 'right'} zone
 * @property {number} x from the overlay's left edge, CSS pixels
 * @property {number} y from the overlay's top edge, CSS pixels
 * @property {number} width
 * @property {number} height
 */

/**
 * Shows the targets of a drag at their places, the active one marked. A
 * target missing from the payload keeps its last place and mark.
 * @param {Document} document
 * @param {Map<string, HTMLElement>} targets the elements made so far, by zone
 * @param {{ targets?: ZoneTarget[], active?: string }} payload
 */
export function drawZoneTargets(document, targets, payload) {
  document.body.classList.add('dragging');
  const list = Array.isArray(payload?.targets) ? payload.targets : [];
  for (const { zone, x, y, width, height } of list) {
    let element = targets.get(zone);
    if (!element) {
      element = document.createElement('div');
      element.className = 'target';
      document.body.append(element);
      targets.set(zone, element);
    }
    Object.assign(element.style, {
      left: `${x + inset}px`,
      top: `${y + inset}px`,
      width: `${width - 2 * inset}px`,
      height: `${height - 2 * inset}px`,
    });
    element.classList.toggle('active', zone === payload.active);
  }
}

/**
 * Fades the targets out; they keep their places for the next drag.
 * @param {Document} document
 */
export function hideZoneTargets(document) {
  document.body.classList.remove('dragging');
}
