import { describe, expect, it } from 'vitest';
import { fallbackView, hashForView, sarvRouteFor } from './route-hash.js';

describe('hashForView', () => {
  it.each([
    ['new', undefined, '#new'],
    ['recording', undefined, '#recording'],
    ['library', 'ignored', '#library'],
    ['player', 'abc-1', '#sarv=abc-1'],
    ['reader', 'a b/ä', '#read=a%20b%2F%C3%A4'],
  ])('%s with id %j is %s', (view, id, hash) => {
    expect(hashForView(view, id)).toBe(hash);
  });
});

describe('sarvRouteFor', () => {
  const recorded = { id: 'a b', status: 'paused', completed: 2 };
  const unrecorded = { id: 'fresh', status: 'paused', completed: 0 };
  const empty = { id: '', status: 'paused', completed: 1 };
  const readyWithout = { id: 'ready', status: 'ready', completed: 0 };
  const sarvs = [recorded, unrecorded, empty, readyWithout];

  it.each([
    ['#sarv=a%20b', { view: 'player', record: recorded }],
    ['#read=a%20b', { view: 'reader', record: recorded }],
    ['#sarv=a b', { view: 'player', record: recorded }],
    ['#sarv=fresh', null],
    ['#read=ready', { view: 'reader', record: readyWithout }],
    ['#read=missing', null],
    // A malformed escape names no sarv, not even one whose id is empty.
    ['#read=%E0%A4%A', null],
    ['#sarv=%', null],
    ['#sarv=', { view: 'player', record: empty }],
    ['#SARV=a%20b', null],
    ['#library', null],
    ['', null],
  ])('%j routes to %j', (hash, route) => {
    expect(sarvRouteFor(hash, sarvs)).toEqual(route);
  });
});

describe('fallbackView', () => {
  it.each([
    ['#new', 3, 'new'],
    ['#library', 0, 'library'],
    ['#recording', 0, 'new'],
    ['#recording', 2, 'library'],
    ['', 0, 'new'],
    ['', 1, 'library'],
    ['#%%garbage', 0, 'new'],
    ['#sarv=gone', 4, 'library'],
  ])('%j with %i sarvs shows %s', (hash, size, view) => {
    expect(fallbackView(hash, size)).toBe(view);
  });
});
