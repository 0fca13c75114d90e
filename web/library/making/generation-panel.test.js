import { describe, expect, it } from 'vitest';
import { generationProgressText } from './generation-panel.js';

const parts = (count) => Array.from({ length: count }, (_, i) => `Section ${i}.`);

describe('generationProgressText', () => {
  it.each([
    ['savedCount wins over completed', { parts: parts(3), completed: 1, savedCount: 2 }, 66],
    ['completed when savedCount is absent', { parts: parts(4), completed: 1 }, 25],
    ['nothing recorded', { parts: parts(7) }, 0],
    ['every section', { parts: parts(3), completed: 3, savedCount: 3 }, 100],
    ['more saved than parts counts as all', { parts: parts(2), savedCount: 5 }, 100],
    ['no parts at all', { parts: [], savedCount: 0 }, 0],
    ['rounded down, never up', { parts: parts(3), savedCount: 1 }, 33],
  ])('percent: %s', (_, record, percent) => {
    expect(generationProgressText(record, 'recording').percent).toBe(percent);
  });

  it.each([
    ['ready', { parts: parts(1), error: 'ignored' }, 'Your sarv is ready.', ''],
    ['paused', { parts: parts(1), error: 'Stopped. Completed sections are saved.' }, 'Sarv paused.', 'Stopped. Completed sections are saved.'],
    ['paused', { parts: parts(1) }, 'Sarv paused.', ''],
    ['preparing', { parts: parts(1), error: 'old' }, 'Making your sarv…', 'Preparing voice. The first sarv downloads it.'],
    ['recording', { parts: parts(1) }, 'Making your sarv…', 'Keep this tab open.'],
  ])('%s: heading and detail', (stage, record, heading, detail) => {
    expect(generationProgressText(record, stage)).toMatchObject({ heading, detail });
  });
});
