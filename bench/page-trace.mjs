// The engine's own trace of what a page of the application does, for the benchmarks that time
// work the page's clock cannot see (style, layout and paint, and tasks shorter than the 50 ms
// the page's long-task observer reports).

/**
 * Collects the trace of `run` in the given categories.
 * @param {import('../tests/support/cdp.mjs').PageSession} session
 * @param {() => Promise<unknown>} run
 * @param {string} [categories]
 * @returns {Promise<object[]>} the trace's events
 */
export async function tracePage(session, run, categories = 'devtools.timeline,disabled-by-default-devtools.timeline') {
  const events = [];
  const stop = session.onEvent((message) => {
    if (message.method === 'Tracing.dataCollected') events.push(...message.params.value);
  });
  try {
    await session.send('Tracing.start', { categories, transferMode: 'ReportEvents' });
    await run();
    const complete = new Promise((resolve) => {
      const stopComplete = session.onEvent((message) => {
        if (message.method === 'Tracing.tracingComplete') {
          stopComplete();
          resolve();
        }
      });
    });
    await session.send('Tracing.end');
    await complete;
  } finally {
    stop();
  }
  return events;
}

/**
 * The longest task that the main thread of the renderer showing `url` ran in a trace: its
 * milliseconds (0 for none) and the longest steps traced inside it, so that a task over its target
 * says what it was. Tasks that run an evaluation of the benchmark itself are left out: the first
 * after the trace starts also carries the engine's catch-up of every script for the trace.
 * @param {object[]} events
 * @param {string} url the page's address, without its hash
 * @returns {{ms: number, cpuMs: number|undefined, mostCpuMs: number|undefined, steps: string[]}} cpuMs
 *   is the thread's own time in that task, which a loaded machine does not stretch, and mostCpuMs
 *   the most thread time of any one task (none when the trace does not time threads)
 */
export function longestMainThreadTask(events, url) {
  const started = events.find((event) => event.name === 'TracingStartedInBrowser');
  const frame = started?.args?.data?.frames?.find((candidate) => candidate.url?.split('#')[0] === url);
  if (!frame) throw new Error(`the trace names no frame of ${url}`);
  const main = events.find((event) => event.ph === 'M' && event.name === 'thread_name' && event.pid === frame.processId && event.args?.name === 'CrRendererMain');
  if (!main) throw new Error(`the trace names no main thread of ${url}'s renderer`);
  const onMain = events.filter((event) => event.ph === 'X' && event.pid === main.pid && event.tid === main.tid);
  const evaluations = onMain.filter((event) => event.name === 'EvaluateScript' && !event.args?.data?.url);
  const tasks = onMain.filter(
    (event) => event.name === 'RunTask' && !evaluations.some((evaluation) => evaluation.ts >= event.ts && evaluation.ts <= event.ts + event.dur),
  );
  const longest = tasks.reduce((found, task) => (task.dur > (found?.dur ?? -1) ? task : found), null);
  if (!longest) return { ms: 0, cpuMs: 0, mostCpuMs: 0, steps: [] };
  const steps = onMain
    .filter((event) => event !== longest && event.ts >= longest.ts && event.ts + event.dur <= longest.ts + longest.dur && event.dur >= 1000)
    .sort((a, b) => b.dur - a.dur)
    .slice(0, 6)
    .map((event) => `${event.name}${event.args?.data?.url ? ` (${event.args.data.url.split('/').pop()})` : ''} ${(event.dur / 1000).toFixed(1)} ms`);
  const threadMs = (task) => (task.tdur === undefined ? undefined : task.tdur / 1000);
  const mostCpuMs = longest.tdur === undefined ? undefined : Math.max(...tasks.map((task) => task.tdur ?? 0)) / 1000;
  return { ms: longest.dur / 1000, cpuMs: threadMs(longest), mostCpuMs, steps };
}
