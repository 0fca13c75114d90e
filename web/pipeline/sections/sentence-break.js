// In JavaScript `\s` is exactly the white space that sections divide on:
// category Zs, tab, line feed, vertical tab, form feed, carriage return,
// U+2028, U+2029 and U+FEFF. `String.prototype.trim` removes the same set.
// `\b` before a letter means the start of the text or a character other
// than an ASCII letter, digit or underscore, so a token such as "Co" only
// counts as an abbreviation when it stands as a word of its own ("Taco."
// still ends a sentence).

/**
 * The places where a text divides into sentences; the match itself is the
 * break and is dropped. A break is either the white space right after "!",
 * "?" or a "." that does not close an abbreviation or an initial
 * (compared case-sensitively), or any run of line feeds.
 *
 * Meant for `String.prototype.split`; it has no global flag, so it carries
 * no `lastIndex` state between callers.
 * @type {RegExp}
 */
export const sentenceBreak =
  /(?<=[!?]|(?<!\b(?:Mrs?|Ms|Dr|Prof|Sr|Jr|St|vs|etc|Inc|Ltd|Co|No|Fig|e\.g|i\.e|[A-Za-z]))\.)\s+|\n+/;
