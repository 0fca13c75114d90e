/**
 * One call to a remote speech service as the section needs it: the request sent without cookies,
 * a failed status turned into the user's message, and the answer's body read within its size
 * bound. Both the page and the remote section worker call it, so that either reaches the service
 * alike.
 */
import { readBoundedBody } from './provider-answer.js';

/** A section whose service cannot be reached: the sarv waits, paused, to be continued. */
export const unreachableMessage = 'Reconnect to continue making this sarv.';

/**
 * The message for a failed answer; the body of a failed answer is never read.
 * @param {string} provider
 * @param {number} status
 */
export function statusMessage(provider, status) {
  if (status === 401 || status === 403) {
    return provider === 'elevenlabs'
      ? 'Provider rejected the key or voice. A restricted ElevenLabs key needs Text to Speech set to Access, and the voice must be in your library.'
      : 'Provider rejected the key or voice. Check your key permissions and voice access.';
  }
  if (status === 402 || status === 429) return 'Provider quota or rate limit reached. Check your account, then resume.';
  return `Provider could not generate this section (${status}). Completed sections are saved.`;
}

/**
 * Sends a section's request and reads the whole answer.
 * @param {{url: string, headers: Record<string, string>, body: object}} request
 * @param {string} provider "deepinfra" or "elevenlabs", for the messages
 * @param {AbortSignal} signal aborts the call, keeping the platform's AbortError
 * @returns {Promise<Uint8Array>}
 */
export async function callService(request, provider, signal) {
  let response;
  try {
    response = await fetch(request.url, {
      method: 'POST',
      headers: request.headers,
      body: JSON.stringify(request.body),
      signal,
      credentials: 'omit',
    });
  } catch (error) {
    // With no answer at all (no network, no route, a refused connection) the browser's own
    // error says nothing a user can act on: the service is out of reach.
    if (error?.name === 'AbortError') throw error;
    throw new Error(unreachableMessage);
  }
  if (!response.ok) throw new Error(statusMessage(provider, response.status));
  return readBoundedBody(response);
}
