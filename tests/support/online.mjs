/**
 * Browsers count a machine with no network but loopback as offline; tests that serve everything
 * on loopback make the page count as online through the debugging protocol's network emulation
 * (which keeps its override only with a throughput set).
 */

/** The emulation that counts as online with no limit worth the name. */
export const onlineConditions = { offline: false, latency: 0, downloadThroughput: 1e9, uploadThroughput: 1e9, connectionType: 'ethernet' };

/**
 * Makes a playwright page count as online until the context is taken offline.
 * @param {import('playwright-core').BrowserContext} context
 * @param {import('playwright-core').Page} page
 */
export async function countAsOnline(context, page) {
  // The session stays open with the page: detaching would end its emulation.
  const session = await context.newCDPSession(page);
  await session.send('Network.emulateNetworkConditions', onlineConditions);
}
