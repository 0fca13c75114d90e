/**
 * The location hash as the address of the library page's views: pure functions, so that routing
 * decisions can be checked without a page.
 */

import { claimsAudio } from '../player/player-rules.js';

/** The hash prefixes of the two views that show one sarv; both are exactly 6 characters long. */
const sarvPrefixes = { player: '#sarv=', reader: '#read=' };

/**
 * The hash that addresses a view; the player and the reader carry the sarv's id.
 * @param {'new'|'recording'|'library'|'player'|'reader'} view
 * @param {string} [sarvId] the open sarv's id, for "player" and "reader"
 * @returns {string}
 */
export function hashForView(view, sarvId = '') {
  const prefix = sarvPrefixes[view];
  return prefix ? prefix + encodeURIComponent(sarvId) : `#${view}`;
}

/**
 * Reads a hash that names a sarv.
 * @param {string} hash
 * @returns {{view: 'player'|'reader', id: string|null} | null} null for any other hash; the id
 *   is null when its escape sequence is malformed, so that it matches no sarv
 */
export function readSarvHash(hash) {
  const view = Object.keys(sarvPrefixes).find((name) => hash.startsWith(sarvPrefixes[name]));
  if (!view) return null;
  try {
    return { view, id: decodeURIComponent(hash.slice(6)) };
  } catch {
    return { view, id: null };
  }
}

/**
 * The sarv a hash opens: one of the library with that id whose record says some audio is
 * recorded (the player says so when it turns out not to be).
 * @param {string} hash
 * @param {Array<{id: string, status: string, completed: number}>} sarvs
 * @returns {{view: 'player'|'reader', record: object} | null}
 */
export function sarvRouteFor(hash, sarvs) {
  const named = readSarvHash(hash);
  if (!named || named.id === null) return null;
  const record = sarvs.find((sarv) => sarv.id === named.id && claimsAudio(sarv));
  return record ? { view: named.view, record } : null;
}

/**
 * The view of a hash that opens no sarv and no progress card.
 * @param {string} hash
 * @param {number} librarySize
 * @returns {'new'|'library'}
 */
export function fallbackView(hash, librarySize) {
  if (hash === '#new') return 'new';
  if (hash === '#library' || librarySize > 0) return 'library';
  return 'new';
}
