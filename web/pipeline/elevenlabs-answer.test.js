import { describe, expect, it } from 'vitest';
import { readElevenLabsAnswer } from './elevenlabs-answer.js';

const audio = Uint8Array.from({ length: 301 }, (_, i) => (i * 73 + 11) & 255);
const base64 = Buffer.from(audio).toString('base64');
const alignment = { characters: ['H', 'i'], character_start_times_seconds: [0, 0.1], character_end_times_seconds: [0.1, 0.2] };

/** What parsing the whole body and then decoding its Base64 with the platform's atob gives. */
function whole(text) {
  try {
    const { audio_base64: audioText, ...fields } = JSON.parse(text);
    return { fields, audio: Array.from(atob(audioText), (c) => c.charCodeAt(0)) };
  } catch (error) {
    return error.name;
  }
}

function read(text) {
  try {
    const { fields, audio: bytes } = readElevenLabsAnswer(new TextEncoder().encode(text));
    return { fields, audio: Array.from(bytes) };
  } catch (error) {
    return error.name;
  }
}

describe('readElevenLabsAnswer', () => {
  it.each([
    ['the service’s answer', JSON.stringify({ audio_base64: base64, alignment, normalized_alignment: alignment })],
    ['the audio last, with spaces and new lines around it', `{ "alignment" : ${JSON.stringify(alignment)},\n  "audio_base64" :\n "${base64}" }`],
    ['a slash written as an escape', JSON.stringify({ audio_base64: base64, alignment }).replaceAll('/', '\\/')],
    ['Base64 with a line break in it', JSON.stringify({ audio_base64: `${base64.slice(0, 76)}\n${base64.slice(76)}`, alignment })],
    ['another object’s audio_base64 before the answer’s own', `{"alignment":{"audio_base64":"AAAA"},"audio_base64":"${base64}"}`],
    ['the key twice: the last one counts', `{"audio_base64":"AAAA","audio_base64":"${base64}"}`],
    ['the key written with an escape after a nested one', `{"alignment":{"audio_base64":"AAAA"},"audio\\u005fbase64":"${base64}"}`],
    ['a value that names the key', `{"note":"audio_base64","audio_base64":"${base64}"}`],
    ['non-ASCII text beside the audio', JSON.stringify({ audio_base64: base64, alignment: { characters: ['é', '—', '😀'] } })],
    ['an empty audio', JSON.stringify({ audio_base64: '', alignment })],
    ['audio that is not Base64', JSON.stringify({ audio_base64: '%%not*base64%%', alignment })],
    ['a body cut short inside the audio', `{"audio_base64": "SUQz`],
    ['a body cut short after the audio', `{"audio_base64": "${base64}", "alignment": {"char`],
    ['a body that is not JSON', '<html>gateway</html>'],
  ])('reads %s as parsing the whole body does', (_, text) => {
    expect(read(text)).toEqual(whole(text));
  });
});
