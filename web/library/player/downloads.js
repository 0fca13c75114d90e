/**
 * Saving what the page holds as files: the sarv's text and its audio.
 */

const fallbackFileName = 'lumaro-reader';
const longestFileName = 80;

/**
 * A file name made from a title: only letters, digits and other numbers, spaces, "_" and "-"
 * survive, so no path separator, dot or control character reaches the file system.
 * @param {string} title
 * @returns {string} at most 80 characters, never empty
 */
export function safeFileName(title) {
  const kept = String(title ?? '')
    .replace(/[^\p{L}\p{N} _-]/gu, '')
    .trim();
  // By code points, so a character beyond the Basic Multilingual Plane is never cut in half.
  const name = [...kept].slice(0, longestFileName).join('');
  return name || fallbackFileName;
}

/**
 * Saves a blob as a file through a temporary download link. In the application the shell takes
 * the download request and writes the file into the user's download folder.
 * @param {Blob} blob
 * @param {string} name the suggested file name
 * @param {Document} [doc]
 */
export function downloadBlob(blob, name, doc = document) {
  const url = URL.createObjectURL(blob);
  const link = doc.createElement('a');
  link.href = url;
  link.download = name;
  link.hidden = true;
  doc.body.append(link);
  link.click();
  link.remove();
  // The download has taken the blob's bytes by then; revoking at once can cancel it.
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}
