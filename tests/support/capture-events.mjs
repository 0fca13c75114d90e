// The capture's events as the pill page receives them, from the application on a display of its
// own: the shortcut grab, the clipboard, the selections and the focus are not shared with the
// applications of other test files.
import { launchApp, pageUrls } from './app.mjs';
import { hostBridgeReady, PageSession, waitForPages } from './cdp.mjs';
import { desktopTools } from './text-window.mjs';
import { startDisplay } from './x-display.mjs';

/**
 * Page script that records the capture events in order of arrival. Written out again, a
 * payload gives back the text that crossed the bridge, keys in the order they came.
 */
const recordCaptureEvents = `(async () => {
  window.__captured = [];
  window.__capturedText = [];
  for (const name of ['capture-started', 'speak', 'capture-failed']) {
    await __QUILLO_HOST__.listen(name, (event) => {
      window.__captured.push({ name, payload: event.payload });
      window.__capturedText.push(JSON.stringify(event.payload));
    });
  }
  return true;
})()`;

/**
 * Waits for the capture's final event and returns every event recorded since the last call.
 * @param {{evaluate: (expression: string) => Promise<any>}} pill
 */
export async function captureEvents(pill) {
  // A generous bound: only a capture that never ends should reach it.
  const deadline = Date.now() + 30_000;
  for (;;) {
    const events = await pill.evaluate('window.__captured');
    if (events.some((event) => event.name !== 'capture-started') || Date.now() > deadline) {
      await pill.evaluate('window.__captured = []');
      return events;
    }
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

/**
 * Starts a display, the application on it and the pill page's recording of the capture events.
 * @returns {Promise<{display: {display: string}, tools: ReturnType<typeof desktopTools>, pill: PageSession,
 *   stop: () => Promise<void>}>}
 */
export async function startCaptureSession() {
  const display = await startDisplay();
  const app = launchApp({ env: { DISPLAY: display.display } });
  let pill;
  try {
    const pages = await waitForPages(app.port, pageUrls);
    pill = await PageSession.open(pages.find((page) => page.url === pageUrls[0]).webSocketDebuggerUrl);
    await pill.evaluate(hostBridgeReady);
    await pill.evaluate(recordCaptureEvents);
  } catch (error) {
    pill?.close();
    await app.stop();
    await display.stop();
    throw error;
  }
  return {
    display,
    tools: desktopTools(display.display),
    pill,
    async stop() {
      pill.close();
      await app.stop();
      await display.stop();
    },
  };
}
