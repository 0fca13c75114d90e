import { describe, expect, it } from 'vitest';
import { normalizePreferences, preferencesKey, readStoredPreferences, writePreferences } from './preferences.js';

const voiceIds = ['af_heart', 'af_bella', 'am_michael', 'bf_emma', 'bm_george'];
const defaults = {
  provider: 'local',
  voice: 'af_heart',
  cloudParallel: '2',
  localEngine: 'auto',
  speed: '1',
  elevenVoice: '',
  elevenModel: 'eleven_flash_v2_5',
};

/** A storage with one stored text, recording writes; `fail` makes reads or writes throw. */
function memoryStorage(stored, fail = {}) {
  const writes = [];
  return {
    writes,
    getItem(key) {
      if (fail.read) throw new DOMException('denied', 'SecurityError');
      return key === preferencesKey ? stored : null;
    },
    setItem(key, value) {
      if (fail.write) throw new DOMException('full', 'QuotaExceededError');
      writes.push([key, value]);
    },
  };
}

describe('normalizePreferences', () => {
  it.each([
    ['an empty object', {}],
    ['null', null],
    ['an array', ['deepinfra']],
    ['a number', 7],
    ['wrong types', { provider: 1, voice: null, cloudParallel: 1, localEngine: true, speed: 1.5, elevenVoice: 42, elevenModel: [] }],
    ['unknown values', { provider: 'openai', voice: 'af_nova', cloudParallel: '7', localEngine: 'cuda', speed: '3', elevenModel: 'eleven_v3' }],
    ['values that only look right', { provider: 'Local', voice: 'AF_HEART', cloudParallel: ' 1', localEngine: 'WASM', speed: '1.0', elevenModel: 'eleven_multilingual_v2 ' }],
  ])('gives the defaults for %s', (_, stored) => {
    expect(normalizePreferences(stored, voiceIds)).toEqual(defaults);
  });

  it('keeps every allowed value, the ElevenLabs voice as typed, and puts the fields in their order', () => {
    const stored = {
      elevenModel: 'eleven_multilingual_v2',
      speed: '0.85',
      extra: 'dropped',
      elevenVoice: '  voice 1 ',
      localEngine: 'webgpu',
      cloudParallel: '1',
      voice: 'bm_george',
      provider: 'elevenlabs',
    };
    const normalized = normalizePreferences(stored, voiceIds);
    expect(normalized).toEqual({
      provider: 'elevenlabs',
      voice: 'bm_george',
      cloudParallel: '1',
      localEngine: 'webgpu',
      speed: '0.85',
      elevenVoice: '  voice 1 ',
      elevenModel: 'eleven_multilingual_v2',
    });
    expect(Object.keys(normalized)).toEqual(Object.keys(defaults));
  });
});

describe('stored preferences', () => {
  it.each([
    ['nothing stored', memoryStorage(null), {}],
    ['text that is not JSON', memoryStorage('{provider:'), {}],
    ['JSON null', memoryStorage('null'), {}],
    ['storage that refuses reading', memoryStorage('{}', { read: true }), {}],
    ['no storage at all', null, {}],
    ['a JSON object', memoryStorage('{"provider":"deepinfra"}'), { provider: 'deepinfra' }],
  ])('reads %s', (_, storage, expected) => {
    expect(readStoredPreferences(storage)).toEqual(expected);
  });

  it('writes one JSON text under its key, and a refused write is no failure', () => {
    const storage = memoryStorage(null);
    writePreferences(storage, defaults);
    expect(storage.writes).toEqual([[preferencesKey, JSON.stringify(defaults)]]);
    expect(() => writePreferences(memoryStorage(null, { write: true }), defaults)).not.toThrow();
    expect(() => writePreferences(null, defaults)).not.toThrow();
  });
});
