/** The broadcast channel on which pages tell each other that the library changed. */
export const libraryChannelName = 'library';

/** The one message sent on the library channel. */
export const libraryChangedMessage = 'changed';

/**
 * Opens this page's end of the library channel. A BroadcastChannel never
 * delivers a page's own messages back to it, so a page hears only the others.
 * @param {typeof BroadcastChannel} [Channel] the channel constructor
 * @returns {{announce: () => void, subscribe: (handler: (event: MessageEvent) => void) => void}}
 */
export function openLibraryChannel(Channel = globalThis.BroadcastChannel) {
  const channel = new Channel(libraryChannelName);
  return {
    announce: () => channel.postMessage(libraryChangedMessage),
    subscribe: (handler) => channel.addEventListener('message', handler),
  };
}
