/** The longest text, in UTF-16 code units, that a sarv may hold. */
export const maxTextLength = 250000;

/** `maxTextLength` with en-US digit grouping, for messages that name the limit. */
export const maxTextLabel = maxTextLength.toLocaleString('en-US');
