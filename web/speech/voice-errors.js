/** The error text of a request the voice could not serve once its model was there. */
export const voiceErrorText = 'Could not run the voice on this device. Try again or connect a provider.';

/**
 * The error text of a request whose voice model could not be loaded: the model comes from the
 * model hub, so the usual cause is a missing connection, not this device.
 */
export const voiceLoadErrorText = "The voice couldn't load. Check your connection.";

/** Thrown when the voice model could not be loaded; the load's own failure is its cause. */
export class VoiceLoadError extends Error {
  constructor(cause) {
    super(voiceLoadErrorText, { cause });
    this.name = 'VoiceLoadError';
  }
}
