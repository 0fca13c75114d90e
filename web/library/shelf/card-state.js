/**
 * What a shelf card shows for a sarv, decided from its record alone.
 */

/**
 * The state of a sarv's card, decided in order: ready, being made here, being recorded by
 * another page (the pill's reading, another tab), anything else (paused, or left "generating"
 * by a page that closed).
 * @param {{id: string, status: string}} record
 * @param {string|null} generatingId the sarv of this page's run, if any
 * @param {ReadonlySet<string>} [recordedElsewhere] the sarvs that other pages record now
 * @returns {'ready'|'generating'|'elsewhere'|'unfinished'}
 */
export function cardState(record, generatingId, recordedElsewhere = new Set()) {
  if (record.status === 'ready') return 'ready';
  if (generatingId !== null && generatingId === record.id) return 'generating';
  if (recordedElsewhere.has(record.id)) return 'elsewhere';
  return 'unfinished';
}

/**
 * A card's play button: "Resume" well inside the sarv, "Play" at its start or within a second
 * of its end.
 * @param {number} [position] seconds
 * @param {number} [duration] seconds
 * @returns {'Play'|'Resume'}
 */
export function listenLabel(position, duration) {
  return position > 1 && position < duration - 1 ? 'Resume' : 'Play';
}

/** Sections stored in all, as far as the record knows. */
export function storedSections(record) {
  return record.savedCount ?? record.completed ?? 0;
}

/** How many sections the sarv has in all, from its parts or, in the shelf's record, their number. */
export function partCount(record) {
  if (Array.isArray(record.parts)) return record.parts.length;
  return Number.isInteger(record.partCount) ? record.partCount : 0;
}

/**
 * Whole per cent of the sarv recorded; 0 for a sarv without parts.
 * @param {{savedCount?: number, completed?: number, parts?: string[], partCount?: number}} record
 * @returns {number}
 */
export function recordedPercent(record) {
  const parts = partCount(record);
  return parts > 0 ? Math.floor((storedSections(record) / parts) * 100) : 0;
}

/**
 * A progress bar's value on a scale of 100; 0 when the scale's end is 0 or a value is unknown.
 * @param {number} value
 * @param {number} max
 * @returns {number}
 */
export function progressValue(value, max) {
  const percent = (value / max) * 100;
  return max > 0 && Number.isFinite(percent) ? percent : 0;
}
