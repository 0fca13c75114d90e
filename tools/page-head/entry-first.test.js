import { describe, expect, it } from 'vitest';
import { entryBeforeClassicScripts } from './entry-first.mjs';

const entry = [
  '    <script type="module" crossorigin src="/assets/app-1.js"></script>',
  '    <link rel="modulepreload" crossorigin href="/assets/host-2.js">',
  '    <link rel="stylesheet" crossorigin href="/assets/app-3.css">',
];
const classic = ['    <script src="/theme.js"></script>', '    <script src="/shelf-first.js"></script>'];
const page = (head, body = '    <script src="/late.js"></script>') =>
  ['<!doctype html>', '<html>', '  <head>', '    <meta charset="UTF-8" />', ...head, '  </head>', '  <body>', body, '  </body>', '</html>', ''].join('\n');

describe('entryBeforeClassicScripts', () => {
  it('puts the entry elements, in their order, before the first classic script of the head', () => {
    expect(entryBeforeClassicScripts(page([...classic, ...entry]))).toBe(page([...entry, ...classic]));
  });

  it.each([
    ['a head without classic scripts, a classic script in the body', page(entry)],
    ['entry elements that come first already', page([...entry, ...classic])],
    ['a head with classic scripts and no entry', page(classic)],
  ])('leaves %s as it is', (_, html) => {
    expect(entryBeforeClassicScripts(html)).toBe(html);
  });
});
