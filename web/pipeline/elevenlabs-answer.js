/**
 * Reads ElevenLabs' JSON answer: its Base64 audio, most of the body, is decoded straight from the
 * body's bytes, without first becoming a JavaScript string in a parsed object, and only the rest
 * (the alignment) is parsed. Anything out of the ordinary is parsed whole, as JSON.parse and the
 * Base64 decoder take it, errors included.
 */
import { base64Bytes, base64BytesOfAscii } from './base64-bytes.js';

const quote = 0x22;
const key = new TextEncoder().encode('"audio_base64"');

const isSpace = (byte) => byte === 0x20 || byte === 0x09 || byte === 0x0a || byte === 0x0d;

function indexOfKey(body) {
  for (let at = body.indexOf(key[0]); at !== -1 && at + key.length <= body.length; at = body.indexOf(key[0], at + 1)) {
    let k = 1;
    while (k < key.length && body[at + k] === key[k]) k++;
    if (k === key.length) return at;
  }
  return -1;
}

/**
 * Where the first `"audio_base64": "…"` value lies, as [start, end), or null. An escape in it
 * is no Base64, so such a value goes to the whole parse.
 */
function audioValueSpan(body) {
  const at = indexOfKey(body);
  if (at === -1) return null;
  let i = at + key.length;
  while (isSpace(body[i])) i++;
  if (body[i++] !== 0x3a) return null; // ":"
  while (isSpace(body[i])) i++;
  if (body[i++] !== quote) return null;
  const end = body.indexOf(quote, i);
  return end === -1 ? null : [i, end];
}

/**
 * The answer's top-level fields and its audio, when the value cut out of the body is the one the
 * whole body's parse would give: a stand-in no service can guess takes its place, and must come
 * back as the top-level `audio_base64`.
 */
function quickRead(body) {
  const span = audioValueSpan(body);
  if (!span) return null;
  const audio = base64BytesOfAscii(body.subarray(span[0], span[1]));
  if (!audio) return null;
  const standIn = `cut ${Array.from(crypto.getRandomValues(new Uint32Array(4)), (n) => n.toString(36)).join('-')}`;
  const decoder = new TextDecoder();
  const rest = decoder.decode(body.subarray(0, span[0] - 1)) + JSON.stringify(standIn) + decoder.decode(body.subarray(span[1] + 1));
  let fields;
  try {
    fields = JSON.parse(rest);
  } catch {
    return null;
  }
  if (fields?.audio_base64 !== standIn) return null;
  delete fields.audio_base64;
  return { fields, audio };
}

/**
 * @param {Uint8Array} body the answer's bytes
 * @returns {{fields: object, audio: Uint8Array}} the top-level fields but the audio, and the audio's bytes
 * @throws {SyntaxError} for a body that is not JSON; the Base64 decoder's error for audio that is not Base64
 */
export function readElevenLabsAnswer(body) {
  const quick = quickRead(body);
  if (quick) return quick;
  const fields = JSON.parse(new TextDecoder().decode(body));
  const audio = base64Bytes(fields.audio_base64);
  delete fields.audio_base64;
  return { fields, audio };
}
