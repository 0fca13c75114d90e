/**
 * Lays the shelf's cards out in groups of a few dozen, through a shadow tree of the shelf element
 * whose groups each show the cards given their slot. The cards stay the shelf element's own
 * children, in the library's order. With every card a flex item of one shelf, removing or adding
 * a card laid out, pre-painted and intersected all of a large library's cards again in the next
 * frame (30–50 ms at 2,000 sarvs); the engine now skips every group out of view as one box.
 */

/** Cards per group: an even number, so that each group's last row is full but for the last. */
export const cardsPerGroup = 50;

/** The slot name of the group that shows the card at `index` of the shelf. */
export const groupOf = (index, size = cardsPerGroup) => `cards-${Math.floor(index / size)}`;

function makeGroup(doc, name) {
  const group = doc.createElement('div');
  group.setAttribute('part', 'shelf-group');
  const slot = doc.createElement('slot');
  slot.name = name;
  group.append(slot);
  return group;
}

/**
 * Gives every card of `list` the group of its place, making or dropping groups to fit the
 * number of cards. Only cards whose place moved to another group are touched.
 * @param {HTMLElement} list the shelf element; its children are the cards
 * @param {number} [size] cards per group
 */
export function placeInGroups(list, size = cardsPerGroup) {
  const groups = list.shadowRoot ?? list.attachShadow({ mode: 'open' });
  const wanted = Math.ceil(list.childElementCount / size);
  while (groups.childElementCount > wanted) groups.lastElementChild.remove();
  while (groups.childElementCount < wanted) groups.append(makeGroup(list.ownerDocument, groupOf(groups.childElementCount * size, size)));
  let first = 0;
  for (const group of groups.children) {
    // Rows of two: the height a group out of view is taken for until it has been shown once.
    const rows = String(Math.ceil(Math.min(size, list.childElementCount - first) / 2));
    if (group.style.getPropertyValue('--group-rows') !== rows) group.style.setProperty('--group-rows', rows);
    first += size;
  }
  const cards = [...list.children];
  cards.forEach((card, index) => {
    const name = groupOf(index, size);
    if (card.slot !== name) moveToGroup(list, card, name);
  });
}

/**
 * Gives a card another group. In Chromium 102 a card whose slot changed while groups were skipped
 * out of view could stay without a box once its group came into view (seen when the last group's
 * first card moved back into the group before it); a card put in anew always gets one. So the
 * card is taken out and put back in its place, keeping the focus it held.
 */
function moveToGroup(list, card, name) {
  const doc = list.ownerDocument;
  const focused = card.contains(doc.activeElement) ? doc.activeElement : null;
  const next = card.nextSibling;
  card.remove();
  card.slot = name;
  list.insertBefore(card, next);
  focused?.focus({ preventScroll: true });
}
