/**
 * A trace of typed keys in the application's page, split into the engine's steps between the
 * key down and the input event: the figures say which step a keystroke's time goes to, which the
 * page's own clock cannot.
 */

/** What the split reads; wider sets (or IPC categories) slow the page down or stall key input. */
export const keystrokeTraceCategories = 'devtools.timeline,blink,input,renderer,toplevel';

/**
 * Records a trace on the page while `work` runs.
 * @param {import('./cdp.mjs').PageSession} session
 * @param {() => Promise<void>} work
 * @param {number} [boundMs] how long to wait for the trace's end once `work` is done
 * @returns {Promise<object[]>} the trace events
 */
export async function traceWhile(session, work, boundMs = 60_000) {
  const events = [];
  let complete;
  let giveUp;
  // A trace whose end never arrives fails the run instead of holding it forever.
  const completed = new Promise((resolve, reject) => {
    complete = resolve;
    giveUp = () => reject(new Error(`the trace did not complete within ${boundMs} ms`));
  });
  const stop = session.onEvent((event) => {
    if (event.method === 'Tracing.dataCollected') events.push(...event.params.value);
    if (event.method === 'Tracing.tracingComplete') complete();
  });
  try {
    await session.send('Tracing.start', { categories: keystrokeTraceCategories, transferMode: 'ReportEvents' });
    await work();
    await session.send('Tracing.end');
    const timer = setTimeout(giveUp, boundMs);
    await completed.finally(() => clearTimeout(timer));
  } finally {
    stop();
  }
  return events;
}

const within = (outer) => (event) => event.ts >= outer.ts && event.ts + event.dur <= outer.ts + outer.dur;
const dispatchOf = (type) => (event) => event.name === 'EventDispatch' && event.args?.data?.type === type;
const totalTime = (events) => events.reduce((sum, event) => sum + event.dur, 0);
/** The events not nested in another of the same list (a query that runs itself again inside). */
const outermost = (events) => events.filter((event) => !events.some((other) => other !== event && within(other)(event)));

/**
 * Each typed key's steps in ms, from the key down's dispatch to the input event's:
 * - keydown: its dispatch, the page's listeners included;
 * - insertion: the editing command up to its layout: the text put into the field's text node and
 *   the text block's inline items rebuilt;
 * - layout: the layout the editing command forces;
 * - caret: the caret's canonical position after the edit (the first query after the layout
 *   builds the offset mapping of the whole text block);
 * - imeState: the text input state sent to the input method (the field's whole text);
 * - rest: what no traced step covers.
 * And `input`: the input event's dispatch with the page's handlers; `frame`: the next frame's
 * main-thread work.
 * @param {object[]} events trace events of a page
 */
export function splitKeystrokes(events) {
  const complete = events.filter((event) => event.ph === 'X' && typeof event.dur === 'number');
  const handlers = complete.filter((event) => event.name === 'WidgetBaseInputHandler::OnHandleInputEvent');
  const frames = complete.filter((event) => event.name === 'WebFrameWidgetImpl::UpdateLifecycle');
  const keys = [];
  for (const handler of handlers) {
    const inside = complete.filter((event) => event.pid === handler.pid && event.tid === handler.tid && within(handler)(event));
    const keydown = inside.find(dispatchOf('keydown'));
    const textInput = inside.find(dispatchOf('textInput'));
    const input = inside.find(dispatchOf('input'));
    if (!keydown || !textInput || !input) continue;
    const edit = inside.filter(within(textInput));
    const layouts = edit.filter((event) => event.name === 'LocalFrameView::layout');
    const layoutEnd = layouts.length ? Math.max(...layouts.map((event) => event.ts + event.dur)) : input.ts;
    const firstLayout = layouts.length ? Math.min(...layouts.map((event) => event.ts)) : input.ts;
    const caret = outermost(edit.filter((event) => event.name === 'VisibleUnits::canonicalPosition' && event.ts >= layoutEnd));
    const imeState = inside.filter((event) => event.name === 'WidgetBase::UpdateTextInputStateInternal' && event.ts < input.ts);
    const frame = frames.find((event) => event.ts > input.ts && event.pid === handler.pid);
    const step = {
      keydown: keydown.dur,
      insertion: firstLayout - textInput.ts,
      layout: totalTime(layouts),
      caret: totalTime(caret),
      imeState: totalTime(imeState),
    };
    const editing = input.ts - keydown.ts;
    const named = Object.values(step).reduce((sum, value) => sum + value, 0);
    keys.push(
      Object.fromEntries(
        Object.entries({ editing, ...step, rest: editing - named, input: input.dur, frame: frame?.dur ?? NaN }).map(
          ([name, value]) => [name, value / 1000],
        ),
      ),
    );
  }
  return keys;
}

/**
 * The main-thread tasks while typing that are neither a key's nor a frame's (work the engine
 * queues between keys, which delays the next key or frame), by where they were posted from.
 * @param {object[]} events trace events of a page
 * @returns {Array<{postedFrom: string, count: number, longestMs: number, totalMs: number}>} longest first
 */
export function tasksBetweenKeys(events) {
  const handler = events.find((event) => event.name === 'WidgetBaseInputHandler::OnHandleInputEvent');
  if (!handler) return [];
  const main = events.filter((event) => event.pid === handler.pid && event.tid === handler.tid && event.ph === 'X');
  const ownWork = main.filter((event) =>
    ['WidgetBaseInputHandler::OnHandleInputEvent', 'WebFrameWidgetImpl::BeginMainFrame', 'WebFrameWidgetImpl::UpdateLifecycle'].includes(event.name),
  );
  const bySource = new Map();
  for (const task of main.filter((event) => event.name === 'ThreadControllerImpl::RunTask')) {
    if (ownWork.some(within(task))) continue;
    const postedFrom = task.args?.src_file ?? '?';
    const entry = bySource.get(postedFrom) ?? { postedFrom, count: 0, longestMs: 0, totalMs: 0 };
    entry.count += 1;
    entry.longestMs = Math.max(entry.longestMs, task.dur / 1000);
    entry.totalMs += task.dur / 1000;
    bySource.set(postedFrom, entry);
  }
  return [...bySource.values()].sort((a, b) => b.longestMs - a.longestMs);
}
