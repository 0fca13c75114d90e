import { describe, expect, it } from 'vitest';
import { isPageIdle } from './page-ops.js';

describe('isPageIdle', () => {
  const quiet = { isGenerating: false, isSubmitting: false };
  it.each([
    ['nothing going on', quiet, { paused: true }, '', true],
    ['only white space in the composer', quiet, { paused: true }, ' \n\t', true],
    ['no audio element', quiet, null, '', true],
    ['a run', { ...quiet, isGenerating: true }, { paused: true }, '', false],
    ['a Make request', { ...quiet, isSubmitting: true }, { paused: true }, '', false],
    ['audio playing', quiet, { paused: false }, '', false],
    ['a draft', quiet, { paused: true }, 'Words', false],
  ])('with %s is %s', (_, pageState, audio, text, idle) => {
    expect(isPageIdle(pageState, audio, text)).toBe(idle);
  });
});
