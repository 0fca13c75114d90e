// The page clock of playwright, paused where tests can move it on from.

/**
 * Pauses `clock` a little ahead of the time `page` shows. The page's time runs on while the
 * request travels; on a busy machine it can pass the chosen moment, which the clock refuses as
 * lying in the past, so the lead doubles until the pause lands ahead.
 * @param {import('playwright-core').Clock} clock
 * @param {import('playwright-core').Page} page
 */
export async function pauseClockAhead(clock, page) {
  for (let lead = 50; ; lead *= 2) {
    try {
      await clock.pauseAt((await page.evaluate(() => Date.now())) + lead);
      return;
    } catch (error) {
      if (!/to the past/.test(String(error?.message)) || lead >= 60_000) throw error;
    }
  }
}
