/** The playback rates the speed button cycles through. */
export const pillSpeeds = Object.freeze([1, 1.25, 1.5, 1.75, 2]);

/** The local-storage key of the pill's playback rate. */
export const speedStorageKey = 'speed';

/**
 * The stored playback rate, or 1 when it is missing, zero or not a number.
 * @param {Storage | null} storage
 */
export function readPillSpeed(storage) {
  const stored = Number(storage?.getItem(speedStorageKey));
  return Number.isNaN(stored) || stored === 0 ? 1 : stored;
}

/**
 * The rate after `speed` in the cycle: after 2 comes 1, and so it does after
 * a stored rate that is not in the list.
 * @param {number} speed
 */
export function nextPillSpeed(speed) {
  const index = pillSpeeds.indexOf(speed);
  return index === -1 ? 1 : pillSpeeds[(index + 1) % pillSpeeds.length];
}

/**
 * The speed button's text, such as "1.25×".
 * @param {number} speed
 */
export function speedLabel(speed) {
  return `${speed}×`;
}
