/**
 * The shelf worker: gets the library's shelf records for the page, so that the page's thread
 * never takes in their texts, and answers each request `{id}` with them: the whole list
 * `{id, sarvs}` the first time, then only the changes since its last answer `{id, changes}`; or
 * with the reading's failure `{id, error: {name, message}}`.
 */
import { createShelfChangeTracker } from './shelf-changes.js';
import { describeFailure, openLibraryConnection, readShelfRecords } from './shelf-read.js';

let connection = null;
const changesTo = createShelfChangeTracker();
let answered = false;

/** This worker's own connection, opened at its first read, again after one that failed or was closed. */
function database() {
  if (connection) return connection;
  const opening = openLibraryConnection();
  connection = opening;
  const forget = () => {
    if (connection === opening) connection = null;
  };
  opening.then((opened) => {
    for (const event of ['close', 'versionchange']) opened.addEventListener(event, forget);
  }, forget);
  return opening;
}

const readShelf = async () => readShelfRecords(await database());

self.addEventListener('message', async ({ data }) => {
  try {
    const sarvs = await readShelf();
    const changes = changesTo(sarvs);
    self.postMessage(answered ? { id: data.id, changes } : { id: data.id, sarvs });
    answered = true;
    // A read takes every whole record into this heap (tens of megabytes for a few thousand
    // sarvs), and the engine would keep it for long. Given back when this worker ends, it holds
    // up the next page of the renderer (a reload) for a hundred milliseconds and more; a worker
    // started for each read instead held up this page now and then as it ended. Collected right
    // after each answer, while the page draws it, the heap stays small. Where the collector is
    // not exposed (a browser tab), the engine collects when it sees fit.
    self.gc?.();
  } catch (error) {
    self.postMessage({ id: data.id, error: describeFailure(error) });
  }
});
