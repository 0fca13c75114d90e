import { describe, expect, it, vi } from 'vitest';
import { warmAudioSystem, warmMediaPipeline } from './audio-system-warmup.js';

/** A window whose idle callbacks run only when `idle()` is called. */
function fakeWindow(mediaDevices) {
  const callbacks = [];
  return {
    navigator: { mediaDevices },
    requestIdleCallback: (callback) => callbacks.push(callback),
    idle: () => callbacks.splice(0).forEach((callback) => callback()),
  };
}

describe('warmAudioSystem', () => {
  it('asks for the media devices once, only when the page is idle', () => {
    const enumerateDevices = vi.fn(() => Promise.resolve([]));
    const win = fakeWindow({ enumerateDevices });
    warmAudioSystem(win);
    expect(enumerateDevices).not.toHaveBeenCalled();
    win.idle();
    win.idle();
    expect(enumerateDevices).toHaveBeenCalledTimes(1);
  });

  it('does nothing without media devices, and a refused list stays quiet', async () => {
    const without = fakeWindow(undefined);
    warmAudioSystem(without);
    expect(() => without.idle()).not.toThrow();

    const refused = Promise.reject(new Error('not allowed'));
    const win = fakeWindow({ enumerateDevices: () => refused });
    const unhandled = vi.fn();
    process.on('unhandledRejection', unhandled);
    try {
      warmAudioSystem(win);
      win.idle();
      await new Promise((resolve) => setTimeout(resolve, 0));
    } finally {
      process.off('unhandledRejection', unhandled);
    }
    expect(unhandled).not.toHaveBeenCalled();
  });
});

/** A document whose audio elements note what is done with them; `loaded` and `failed` end a load. */
function fakeDocument() {
  const elements = [];
  return {
    elements,
    createElement(tag) {
      const element = new EventTarget();
      Object.assign(element, {
        tag,
        loads: [],
        play: vi.fn(),
        removeAttribute(name) {
          if (name === 'src') delete element.src;
        },
        load() {
          element.loads.push(element.src);
        },
      });
      elements.push(element);
      return element;
    },
  };
}

describe('warmMediaPipeline', () => {
  it.each([['canplaythrough'], ['error']])('loads silence into a detached element without playing it, and lets it go on %s', async (ending) => {
    const doc = fakeDocument();
    const blobs = [];
    const urls = { createObjectURL: vi.fn((blob) => (blobs.push(blob), 'blob:silence')), revokeObjectURL: vi.fn() };
    let settled = false;
    const warming = warmMediaPipeline(doc, urls).then(() => (settled = true));
    const [element] = doc.elements;
    expect(element.tag).toBe('audio');
    expect(element.loads).toEqual(['blob:silence']);
    expect(blobs[0].type).toBe('audio/wav');
    const samples = new Int16Array(await blobs[0].slice(44).arrayBuffer());
    expect(samples.length).toBeGreaterThan(0);
    expect(samples.every((sample) => sample === 0)).toBe(true);
    await Promise.resolve();
    expect(settled).toBe(false);
    expect(urls.revokeObjectURL).not.toHaveBeenCalled();

    element.dispatchEvent(new Event(ending));
    await warming;
    expect(element.play).not.toHaveBeenCalled();
    expect(element.src).toBeUndefined();
    expect(urls.revokeObjectURL).toHaveBeenCalledWith('blob:silence');
  });
});
