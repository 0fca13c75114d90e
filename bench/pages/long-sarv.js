/**
 * A long sarv for the reader's benchmarks, the same in Node and in a page: an article of
 * paragraphs of long sentences, planned into sections by the real planner.
 */
import { planSections } from '../../web/pipeline/sections/section-planning.js';
import { seededRandom } from '../../web/test-support/seeded-random.js';

const lexicon = (
  'river stone harbour lantern meadow quietly northern engine archive letter window season signal ' +
  'morning council garden distant travelling thunder library bridge carefully silver ordinary winter'
).split(' ');

/**
 * An article of `characters` characters whose sections come close to the planner's limit, so that
 * 250,000 characters give about 560 to 590 sections.
 * @returns {{text: string, parts: string[]}}
 */
export function longArticle(characters, seed = 19) {
  const random = seededRandom(seed);
  const paragraphs = [];
  let size = 0;
  while (size < characters) {
    const sentences = Array.from({ length: random.int(2, 7) }, () => {
      const words = Array.from({ length: random.int(60, 120) }, () => random.pick(lexicon));
      return `${words.join(' ').replace(/^./, (first) => first.toUpperCase())}.`;
    });
    const paragraph = sentences.join(' ');
    paragraphs.push(paragraph);
    size += paragraph.length + 2;
  }
  const text = paragraphs.join('\n\n').slice(0, characters);
  return { text, parts: planSections(text) };
}

/** One word timing per word of a section, spread evenly over its length. */
export function evenWordTimings(part, seconds) {
  const count = part.split(/\s+/).filter(Boolean).length;
  const step = seconds / count;
  return Array.from({ length: count }, (_, i) => [i * step, (i + 0.8) * step]);
}
