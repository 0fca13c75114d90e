/**
 * Pausing playwright's page clock from a test: the pause point is taken a little ahead of the
 * page's present time. On a loaded machine the page's clock can pass that point before the pause
 * arrives (playwright then refuses to go back), so the pause is tried again from the new present.
 * @param {import('playwright-core').Clock} clock
 * @param {import('playwright-core').Page} page
 */
export async function pauseClockAhead(clock, page) {
  for (let attempt = 1; ; attempt += 1) {
    try {
      await clock.pauseAt((await page.evaluate(() => Date.now())) + 50 * attempt);
      return;
    } catch (error) {
      if (attempt === 5 || !/fast-forward to the past/.test(error.message)) throw error;
    }
  }
}
