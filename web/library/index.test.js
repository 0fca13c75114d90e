import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';

const read = (path) => readFileSync(new URL(path, import.meta.url), 'utf8');
/** The drawing inside an <svg> element, whatever the element's own attributes. */
const drawing = (svg) => svg.replace(/^[\s\S]*?<svg[^>]*>/, '').replace(/<\/svg>[\s\S]*$/, '').trim();

describe('the library page markup', () => {
  it('draws in its header the same emblem as the icon file', () => {
    const brand = read('./index.html').match(/<a class="brand"[\s\S]*?<\/a>/)?.[0] ?? '';
    expect(drawing(brand)).not.toBe('');
    expect(drawing(brand)).toBe(drawing(read('../public/sarv.svg')));
  });
});
