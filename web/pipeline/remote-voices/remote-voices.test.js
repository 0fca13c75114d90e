import { describe, expect, it } from 'vitest';
import { unsendableKeyMessage } from './provider-key-text.js';
import { buildProviderRequest, providerLabel, voiceChoices, voiceNameFor, wordTimingsFromAlignment } from './remote-voices.js';

const deepinfraHost = __QUILLO_DEEPINFRA_API__;
const elevenlabsHost = __QUILLO_ELEVENLABS_API__;

describe('voice names and provider labels', () => {
  it.each([
    ['af_heart', 'Heart'],
    ['af_bella', 'Bella'],
    ['am_michael', 'Michael'],
    ['bf_emma', 'Emma'],
    ['bm_george', 'George'],
    ['zz_unknown', 'Heart'],
    [undefined, 'Heart'],
  ])('voiceNameFor(%s) is %s', (voice, name) => {
    expect(voiceNameFor(voice)).toBe(name);
  });

  it('offers the five voices in order with the default first', () => {
    expect(voiceChoices.map(([id]) => id)).toEqual(['af_heart', 'af_bella', 'am_michael', 'bf_emma', 'bm_george']);
    expect(voiceChoices[0][1]).toBe('Heart · American female');
  });

  it.each([
    ['local', 'On device'],
    ['deepinfra', 'DeepInfra'],
    ['elevenlabs', 'ElevenLabs'],
    ['something-else', 'ElevenLabs'],
    [{ provider: 'local' }, 'On device'],
    [{ provider: 'deepinfra', key: 'k' }, 'DeepInfra'],
    [{}, 'ElevenLabs'],
  ])('providerLabel(%j) is %s', (source, label) => {
    expect(providerLabel(source)).toBe(label);
  });
});

describe('buildProviderRequest', () => {
  it('builds the DeepInfra request with the trimmed key and always the Kokoro model', () => {
    expect(buildProviderRequest('deepinfra', '  sk-di \n', 'bf_emma', 'eleven_flash_v2_5', 'Hello there.')).toEqual({
      url: `${deepinfraHost}/v1/openai/audio/speech`,
      headers: { 'Content-Type': 'application/json', Authorization: 'Bearer sk-di' },
      body: { model: 'hexgrad/Kokoro-82M', input: 'Hello there.', voice: 'bf_emma', response_format: 'wav' },
    });
  });

  it('builds the ElevenLabs request with the voice in the path and the MP3 format in the query', () => {
    expect(buildProviderRequest('elevenlabs', ' xi-key ', 'Voice_ID-9', 'eleven_multilingual_v2', 'Hi.')).toEqual({
      url: `${elevenlabsHost}/v1/text-to-speech/Voice_ID-9/with-timestamps?output_format=mp3_44100_128`,
      headers: { 'Content-Type': 'application/json', 'xi-api-key': 'xi-key' },
      body: { text: 'Hi.', model_id: 'eleven_multilingual_v2' },
    });
  });

  it('accepts an ElevenLabs voice id of exactly 100 characters', () => {
    const voice = 'a'.repeat(100);
    expect(buildProviderRequest('elevenlabs', 'k', voice, 'eleven_flash_v2_5', 't').url).toContain(`/${voice}/`);
  });

  it.each([
    ['a key of spaces, any provider', ['deepinfra', '   ', 'af_heart', '', 't'], 'Enter your provider API key first.'],
    ['a key of spaces before an unknown provider', ['openai', ' \t', 'af_heart', '', 't'], 'Enter your provider API key first.'],
    ['a key of spaces before a bad voice', ['elevenlabs', ' ', 'a/b', 'x', 't'], 'Enter your provider API key first.'],
    ['a key with a NUL', ['deepinfra', 'sk\u0000di', 'af_heart', '', 't'], unsendableKeyMessage],
    ['a key beyond ASCII, before a bad voice', ['elevenlabs', 'ключ-🔑', 'a/b', 'x', 't'], unsendableKeyMessage],
    ['a key with a line break inside', ['elevenlabs', 'xi\nkey', 'voice1', 'eleven_flash_v2_5', 't'], unsendableKeyMessage],
    ['a voice id with "/"', ['elevenlabs', 'k', 'abc/def', 'eleven_flash_v2_5', 't'], 'Enter a valid ElevenLabs voice ID.'],
    ['a voice id with a space', ['elevenlabs', 'k', 'abc def', 'eleven_flash_v2_5', 't'], 'Enter a valid ElevenLabs voice ID.'],
    ['an empty voice id', ['elevenlabs', 'k', '', 'eleven_flash_v2_5', 't'], 'Enter a valid ElevenLabs voice ID.'],
    ['a voice id of 101 characters', ['elevenlabs', 'k', 'a'.repeat(101), 'eleven_flash_v2_5', 't'], 'Enter a valid ElevenLabs voice ID.'],
    ['a voice id ending in a line break', ['elevenlabs', 'k', 'abc\n', 'eleven_flash_v2_5', 't'], 'Enter a valid ElevenLabs voice ID.'],
    ['a bad voice before a bad model', ['elevenlabs', 'k', 'a b', 'nope', 't'], 'Enter a valid ElevenLabs voice ID.'],
    ['a model not listed', ['elevenlabs', 'k', 'voice1', 'eleven_turbo_v2', 't'], 'Choose a supported ElevenLabs model.'],
    ['the Kokoro model for ElevenLabs', ['elevenlabs', 'k', 'voice1', 'hexgrad/Kokoro-82M', 't'], 'Choose a supported ElevenLabs model.'],
    ['a provider not listed', ['openai', 'k', 'af_heart', '', 't'], 'Unsupported speech provider.'],
    ['the on-device provider', ['local', 'k', 'af_heart', '', 't'], 'Unsupported speech provider.'],
  ])('%s fails with its message', (_, args, message) => {
    expect(() => buildProviderRequest(...args)).toThrow(new Error(message));
  });
});

/** An alignment of `text` with one character every 0.1 s, each lasting 0.1 s. */
function evenAlignment(text) {
  const characters = [...text];
  return {
    characters,
    character_start_times_seconds: characters.map((_, i) => i / 10),
    character_end_times_seconds: characters.map((_, i) => i / 10 + 0.1),
  };
}

describe('wordTimingsFromAlignment', () => {
  const round = (words) => words?.map(([start, end]) => [Number(start.toFixed(3)), Number(end.toFixed(3))]);

  it('gives one timing per word', () => {
    expect(round(wordTimingsFromAlignment('Hi there', evenAlignment('Hi there')))).toEqual([
      [0, 0.2],
      [0.3, 0.8],
    ]);
  });

  it('starts no empty word for runs of white space, nor at the ends', () => {
    expect(round(wordTimingsFromAlignment('  a \t\n b  ', evenAlignment('  a \t\n b  ')))).toEqual([
      [0.2, 0.3],
      [0.7, 0.8],
    ]);
  });

  it('takes multi-character and empty entries as parts of a word', () => {
    const alignment = {
      characters: ['ab', '', ' ', 'c'],
      character_start_times_seconds: [0, 0.5, 0.5, 1],
      character_end_times_seconds: [0.5, 0.5, 0.6, 1.2],
    };
    expect(wordTimingsFromAlignment('ab c', alignment)).toEqual([
      [0, 0.5],
      [1, 1.2],
    ]);
  });

  it('accepts equal starts in a row', () => {
    const alignment = { characters: ['a', 'b'], character_start_times_seconds: [0.2, 0.2], character_end_times_seconds: [0.2, 0.3] };
    expect(wordTimingsFromAlignment('ab', alignment)).toEqual([[0.2, 0.3]]);
  });

  const edit = (field, change) => {
    const alignment = evenAlignment('Hi there');
    change(alignment[field]);
    return alignment;
  };

  it.each([
    ['a start lower than the one before it', edit('character_start_times_seconds', (s) => (s[4] = 0.25))],
    ['characters that join to a different text', edit('characters', (c) => (c[1] = 'o'))],
    ['an end list one shorter', edit('character_end_times_seconds', (e) => e.pop())],
    ['a start list one longer', edit('character_start_times_seconds', (s) => s.push(0.9))],
    ['an end before its start', edit('character_end_times_seconds', (e) => (e[6] = 0.55))],
    ['a negative first start', edit('character_start_times_seconds', (s) => (s[0] = -0.01))],
    ['a time that is not a number', edit('character_end_times_seconds', (e) => (e[2] = '0.3'))],
    ['an infinite time', edit('character_end_times_seconds', (e) => (e[7] = Infinity))],
    ['a missing start list', { characters: [...'Hi there'], character_end_times_seconds: [] }],
    ['characters that are not a list', { characters: 'Hi there', character_start_times_seconds: [], character_end_times_seconds: [] }],
    ['no alignment at all', undefined],
  ])('gives nothing for %s', (_, alignment) => {
    expect(wordTimingsFromAlignment('Hi there', alignment)).toBeUndefined();
  });
});
