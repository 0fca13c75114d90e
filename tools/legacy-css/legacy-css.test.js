import postcss from 'postcss';
import { describe, expect, it } from 'vitest';
import { legacyCss, replaceOklch, unreadableParts } from './legacy-css.mjs';

const rewrite = async (css) => (await postcss([legacyCss()]).process(css, { from: undefined })).css;

describe('replaceOklch', () => {
  it.each([
    ['oklch(0% 0 0)', '#000000'],
    ['oklch(100% 0 0)', '#ffffff'],
    ['oklch(1 0 0)', '#ffffff'],
    // A saturated orange of the kit's palette, within one step of its published sRGB value.
    ['oklch(70.5% 0.213 47.604)', '#ff6a00'],
    ['oklch(0% 0 0/0)', 'rgb(0 0 0 / 0)'],
    ['0 1px oklch(100% 0 0 / calc(var(--depth) * .1)) inset', '0 1px rgb(255 255 255 / calc(var(--depth) * .1)) inset'],
    ['oklch(var(--l) 0 0)', 'oklch(var(--l) 0 0)'],
    ['linear-gradient(oklch(0% 0 0), oklch(100% 0 0 / 50%))', 'linear-gradient(#000000, rgb(255 255 255 / 50%))'],
  ])('%s becomes %s', (value, expected) => {
    const result = replaceOklch(value);
    if (expected === '#ff6a00') {
      const [r, g, b] = result.match(/[0-9a-f]{2}/g).map((byte) => parseInt(byte, 16));
      expect(Math.abs(r - 0xff) + Math.abs(g - 0x6a) + Math.abs(b - 0x00)).toBeLessThanOrEqual(6);
    } else {
      expect(result).toBe(expected);
    }
  });
});

describe('the build step', () => {
  it('splits a selector list that mixes :has() and keeps lists the engine reads', async () => {
    const css = await rewrite('.btn:focus-visible,.btn:has(:focus-visible){outline:1px}.a:is(.b,:has(.c)),.d{color:red}');
    expect(css).toBe('.btn:focus-visible{outline:1px}.btn:has(:focus-visible){outline:1px}.a:is(.b,:has(.c)),.d{color:red}');
    expect(unreadableParts(css)).toEqual([]);
  });

  it('leaves nothing unreadable but what the engine skips inside @supports', async () => {
    const css = await rewrite(
      '.x{--c:oklch(45% .24 277);box-shadow:0 0 oklch(0% 0 0/.1)}' +
        '@supports (color:color-mix(in lab,red,red)){.x{color:color-mix(in oklab,red 5%,#0000)}}',
    );
    expect(css).not.toContain('oklch(');
    expect(unreadableParts(css)).toEqual([]);
  });

  it('reports what it cannot mend', () => {
    expect(
      unreadableParts('.a{color:color-mix(in srgb,red,blue)}.b{color:oklch(var(--l) 0 0)}.c,.d:has(.e){top:0}'),
    ).toEqual([
      '.a { color: color-mix(in srgb,red,blue) }',
      '.b { color: oklch(var(--l) 0 0) }',
      '.c,.d:has(.e) (mixes :has())',
    ]);
  });
});
