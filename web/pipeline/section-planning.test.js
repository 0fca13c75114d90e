import { describe, expect, it } from 'vitest';
import { packText } from './section-planning.js';

describe('packText', () => {
  it.each([
    ['', 650, []],
    [' \n \n\r\n ', 650, []],
    ['Hello world.', 650, ['Hello world.']],
    ['Dr. Smith arrived. He sat down.', 20, ['Dr. Smith arrived.', 'He sat down.']],
    ['So did I. Then we left.', 12, ['So did I.', 'Then we', 'left.']],
    ['It rose 3.5 percent. Then it fell.', 24, ['It rose 3.5 percent.', 'Then it fell.']],
    ['Heading\r\nBody text here.', 10, ['Heading', 'Body text', 'here.']],
    ['“Why?” he asked. Fine.', 9, ['“Why?” he', 'asked.', 'Fine.']],
  ])('packs %j with max %i', (text, max, pieces) => {
    expect(packText(text, max)).toEqual(pieces);
  });

  it('closes a piece only when it holds more than 0.6 × max after a sentence', () => {
    const sentence = (length) => `${'a'.repeat(length - 1)}.`;
    expect(packText(`${sentence(390)} Next.`, 650)).toEqual([`${sentence(390)} Next.`]);
    expect(packText(`${sentence(391)} Next.`, 650)).toEqual([sentence(391), 'Next.']);
  });

  it('cuts a word longer than max into slices and lets the rest share a piece', () => {
    const pieces = packText(`${'x'.repeat(1500)} tail words`, 650);
    expect(pieces.map((piece) => piece.length)).toEqual([650, 650, 211]);
    expect(pieces[2]).toBe(`${'x'.repeat(200)} tail words`);
  });

  it('keeps every word in order within the limit for a long text', () => {
    const text = Array.from({ length: 3000 }, (_, i) => `Word${i} ${i % 7 === 0 ? 'ends.' : 'and'}`).join('\n ');
    const pieces = packText(text, 150);
    expect(pieces.every((piece) => piece.length <= 150 && piece.length > 0)).toBe(true);
    expect(pieces.join(' ').split(' ')).toEqual(text.split(/\s+/));
  });
});
