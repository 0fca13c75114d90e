import { describe, expect, it, vi } from 'vitest';
import { warmAudioSystem } from './audio-system-warmup.js';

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
