/**
 * Sarvs of a few thousand characters each, taken in turn to fill a large library: one in ten
 * paused half made, every other one from a web address, every third with a saved position.
 */
const sentence = 'A sentence of the sarv that is read aloud, with a few words more. ';
const parts = Array.from({ length: 8 }, (_, index) => `${index}. ${sentence.repeat(12)}`);

export const shelfTemplates = Array.from({ length: 30 }, (_, index) => {
  const ready = index % 10 !== 0;
  return {
    title: 'a title of a usual length',
    text: parts.join('\n\n'),
    source: index % 2 ? `https://example.org/article/${index}` : '',
    provider: 'local',
    voice: 'af_heart',
    voiceName: 'Heart',
    model: 'hexgrad/Kokoro-82M',
    parts,
    completed: ready ? parts.length : 4,
    savedCount: ready ? parts.length : 4,
    duration: 120 + index * 29,
    position: index % 3 === 0 ? 30 : 0,
    status: ready ? 'ready' : 'paused',
    error: '',
    created: 1_700_000_000_000,
  };
});
