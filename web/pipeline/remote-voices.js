/**
 * The voices the library page offers and how they are named. The remote services' requests join
 * this module; the settings and the making of a sarv read the names from here.
 */

/** The Kokoro voices as [voice id, label] pairs, in the order the settings offer them. */
export const voiceChoices = [
  ['af_heart', 'Heart · American female'],
  ['af_bella', 'Bella · American female'],
  ['am_michael', 'Michael · American male'],
  ['bf_emma', 'Emma · British female'],
  ['bm_george', 'George · British male'],
];

/**
 * The short name of a Kokoro voice ("Heart"); an unknown id names the first voice.
 * @param {string} voiceId
 * @returns {string}
 */
export function voiceNameFor(voiceId) {
  const [, label] = voiceChoices.find(([id]) => id === voiceId) ?? voiceChoices[0];
  return label.split(' · ')[0];
}

/**
 * The provider's name for texts: accepts a sarv record, a provider config or a bare provider.
 * @param {string | {provider?: string} | null | undefined} source
 * @returns {'On device' | 'DeepInfra' | 'ElevenLabs'}
 */
export function providerLabel(source) {
  const provider = typeof source === 'string' ? source : source?.provider;
  if (provider === 'local') return 'On device';
  if (provider === 'deepinfra') return 'DeepInfra';
  return 'ElevenLabs';
}
