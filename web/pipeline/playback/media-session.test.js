import { describe, expect, it, vi } from 'vitest';
import { bindMediaSession } from './media-session.js';
import { SarvPlayer } from './sarv-player.js';

/** The parts of an audio element that the binding reads and moves. */
class StubAudio extends EventTarget {
  src = 'blob:sarv';
  paused = true;
  duration = 60;
  currentTime = 0;
  playbackRate = 1;
  play = vi.fn(async () => {
    this.paused = false;
  });
  pause = vi.fn(() => {
    this.paused = true;
  });
}

/** A Media Session that records what it is told and refuses what it is asked to. */
function stubSession({ refusedActions = [], refusePosition = false, positionState = true } = {}) {
  const session = {
    playbackState: 'none',
    metadata: null,
    handlers: {},
    positions: [],
    setActionHandler(action, handler) {
      if (refusedActions.includes(action)) throw new TypeError(`"${action}" is not a valid MediaSessionAction`);
      session.handlers[action] = handler;
    },
  };
  if (positionState) {
    session.setPositionState = (state) => {
      if (refusePosition) throw new TypeError('refused');
      session.positions.push(state);
    };
  }
  return session;
}

class StubMetadata {
  constructor(init) {
    Object.assign(this, init);
  }
}

const iconArtwork = [{ src: 'blob:quillo://localhost/icon', sizes: '512x512', type: 'image/png' }];

function bind(options = {}, audio = new StubAudio(), loadArtwork = async () => iconArtwork) {
  const session = stubSession(options);
  const setMediaMetadata = bindMediaSession(audio, { navigator: { mediaSession: session }, MediaMetadata: StubMetadata, loadArtwork });
  return { audio, session, setMediaMetadata };
}

/** Lets the promise callbacks queued so far run. */
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('bindMediaSession', () => {
  it.each([
    ['a navigator without a Media Session', { navigator: {} }],
    ['no navigator at all', { navigator: undefined }],
  ])('gives a do-nothing setMediaMetadata to %s', (_, platform) => {
    const audio = new StubAudio();
    const setMediaMetadata = bindMediaSession(audio, { ...platform, MediaMetadata: StubMetadata });
    expect(() => {
      setMediaMetadata({ title: 'A', voiceName: 'Heart' });
      setMediaMetadata();
      audio.dispatchEvent(new Event('play'));
    }).not.toThrow();
  });

  it.each([
    ['seekbackward 5 s in, no offset', 'seekbackward', {}, 5, 0],
    ['seekbackward, no offset', 'seekbackward', {}, 40, 25],
    ['seekbackward by 2', 'seekbackward', { seekOffset: 2 }, 5, 3],
    ['seekforward, no offset', 'seekforward', {}, 2, 17],
    ['seekforward near the end', 'seekforward', {}, 50, 60],
    ['seekforward by 1', 'seekforward', { seekOffset: 1 }, 20, 21],
    ['seekto', 'seekto', { seekTime: 7 }, 30, 7],
    ['seekto beyond the end', 'seekto', { seekTime: 99 }, 30, 60],
    ['seekto without a time', 'seekto', {}, 30, 30],
  ])('%s', (_, action, details, from, to) => {
    const { audio, session } = bind();
    audio.currentTime = from;
    session.handlers[action]({ action, ...details });
    expect(audio.currentTime).toBe(to);
    expect(session.positions.at(-1)).toEqual({ duration: 60, playbackRate: 1, position: to });
  });

  it('does not seek before the element knows its duration, but still updates the state', () => {
    const { audio, session } = bind();
    audio.duration = NaN;
    audio.currentTime = 0;
    session.handlers.seekto({ action: 'seekto', seekTime: 12 });
    session.handlers.seekforward({ action: 'seekforward' });
    expect(audio.currentTime).toBe(0);
    expect(session.positions).toEqual([undefined, undefined]);
    expect(session.playbackState).toBe('paused');
  });

  it('plays and pauses an element without a player directly, ignoring a refusal', async () => {
    const { audio, session } = bind();
    audio.play.mockRejectedValueOnce(new DOMException('Refused.', 'NotAllowedError'));
    await session.handlers.play({ action: 'play' });
    expect(audio.play).toHaveBeenCalledTimes(1);
    await session.handlers.play({ action: 'play' });
    expect(audio.paused).toBe(false);
    session.handlers.pause({ action: 'pause' });
    expect(audio.paused).toBe(true);
  });

  it('plays and pauses through the element\'s player', async () => {
    const audio = new StubAudio();
    const player = new SarvPlayer(audio, { urls: { createObjectURL: () => 'blob:x', revokeObjectURL() {} } });
    const start = vi.spyOn(player, 'start').mockResolvedValue();
    const cancelWait = vi.spyOn(player, 'cancelWait');
    const { session } = bind({}, audio);
    await session.handlers.play({ action: 'play' });
    session.handlers.pause({ action: 'pause' });
    expect(start).toHaveBeenCalledTimes(1);
    expect(cancelWait).toHaveBeenCalledTimes(1);
    expect(audio.pause).toHaveBeenCalledTimes(1);
  });

  it('skips an action that the platform refuses and registers the others', () => {
    const { session } = bind({ refusedActions: ['seekto', 'seekbackward'] });
    expect(Object.keys(session.handlers)).toEqual(['play', 'pause', 'seekforward']);
  });
});

describe('session state', () => {
  it.each([
    ['without a source', { src: '', duration: NaN }, 'none', undefined],
    ['paused', { paused: true, currentTime: 10 }, 'paused', { duration: 60, playbackRate: 1, position: 10 }],
    ['playing at 1.5×', { paused: false, currentTime: 10, playbackRate: 1.5 }, 'playing', { duration: 60, playbackRate: 1.5, position: 10 }],
    ['past the end', { currentTime: 61 }, 'paused', { duration: 60, playbackRate: 1, position: 60 }],
    ['without metadata', { duration: NaN }, 'paused', undefined],
    ['of endless duration', { duration: Infinity }, 'paused', undefined],
    ['of zero duration', { duration: 0 }, 'paused', undefined],
  ])('of an element %s', (_, element, playbackState, position) => {
    const { audio, session } = bind();
    Object.assign(audio, element);
    audio.dispatchEvent(new Event('timeupdate'));
    expect(session.playbackState).toBe(playbackState);
    expect(session.positions).toEqual([position]);
  });

  it('is updated on each of the element\'s events', () => {
    const events = ['play', 'pause', 'ended', 'timeupdate', 'bufferchange', 'loadedmetadata', 'ratechange', 'seeked', 'emptied'];
    const { audio, session } = bind();
    for (const [count, event] of events.entries()) {
      audio.currentTime = count;
      audio.dispatchEvent(new Event(event));
      expect(session.positions.length, event).toBe(count + 1);
      expect(session.positions.at(-1).position, event).toBe(count);
    }
  });

  it.each([
    ['refuses the position state', { refusePosition: true }],
    ['has no position state', { positionState: false }],
  ])('keeps the playback state when the platform %s', (_, options) => {
    const { audio, session, setMediaMetadata } = bind(options);
    audio.paused = false;
    expect(() => audio.dispatchEvent(new Event('play'))).not.toThrow();
    expect(() => setMediaMetadata({ title: 'A', voiceName: 'Heart' })).not.toThrow();
    expect(session.playbackState).toBe('playing');
  });
});

describe('setMediaMetadata', () => {
  it('names the sarv with the artwork, and removes the name without touching playback', async () => {
    const { audio, session, setMediaMetadata } = bind();
    audio.paused = false;
    setMediaMetadata({ title: 'On Walking', voiceName: 'Heart' });
    await settle();
    expect(session.metadata).toEqual(new StubMetadata({ title: 'On Walking', artist: 'Quillo', album: 'Heart', artwork: iconArtwork }));
    expect(session.playbackState).toBe('playing');
    setMediaMetadata();
    expect(session.metadata).toBeNull();
    expect(session.playbackState).toBe('playing');
    expect(audio.pause).not.toHaveBeenCalled();
    expect(session.positions).toHaveLength(2);
  });

  it('loads the artwork once, at the first name, and gives it to the name shown when it arrives', async () => {
    let deliver;
    const loadArtwork = vi.fn(() => new Promise((resolve) => (deliver = resolve)));
    const { session, setMediaMetadata } = bind({}, new StubAudio(), loadArtwork);
    setMediaMetadata({ title: 'First', voiceName: 'Heart' });
    const first = session.metadata;
    setMediaMetadata({ title: 'Second', voiceName: 'Heart' });
    expect(loadArtwork).toHaveBeenCalledTimes(1);
    deliver(iconArtwork);
    await settle();
    expect(session.metadata).toMatchObject({ title: 'Second', artwork: iconArtwork });
    expect(first.artwork).toEqual([]);
    setMediaMetadata({ title: 'Third', voiceName: 'Heart' });
    expect(session.metadata).toMatchObject({ title: 'Third', artwork: iconArtwork });
    expect(loadArtwork).toHaveBeenCalledTimes(1);
  });

  it('names sarvs without artwork when the artwork cannot be loaded, and tries only once', async () => {
    const loadArtwork = vi.fn(() => Promise.reject(new DOMException('The image is tainted.', 'SecurityError')));
    const { session, setMediaMetadata } = bind({}, new StubAudio(), loadArtwork);
    setMediaMetadata({ title: 'First', voiceName: 'Heart' });
    await settle();
    setMediaMetadata({ title: 'Second', voiceName: 'Heart' });
    await settle();
    expect(session.metadata).toEqual(new StubMetadata({ title: 'Second', artist: 'Quillo', album: 'Heart', artwork: [] }));
    expect(loadArtwork).toHaveBeenCalledTimes(1);
  });

  it('leaves the metadata alone where the page has no metadata constructor', () => {
    const audio = new StubAudio();
    const session = stubSession();
    session.metadata = 'set by the platform';
    const setMediaMetadata = bindMediaSession(audio, { navigator: { mediaSession: session }, MediaMetadata: undefined });
    setMediaMetadata({ title: 'A', voiceName: 'Heart' });
    expect(session.metadata).toBe('set by the platform');
    expect(session.playbackState).toBe('paused');
  });
});
