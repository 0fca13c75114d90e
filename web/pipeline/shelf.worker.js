/**
 * The shelf worker: gets the library's shelf records for the page, so that the page's thread
 * never takes in their texts, and answers each request `{id}` with them: the whole list
 * `{id, sarvs}` the first time, then only the changes since its last answer `{id, changes}`; or
 * with the reading's failure `{id, error: {name, message}}`. Each read runs in a worker of its
 * own; this one keeps only the shelf's records, and reads here where no such worker can run.
 */
import { createShelfChangeTracker } from './shelf-changes.js';
import { describeFailure, openLibraryConnection, readInWorkerOfItsOwn, readShelfRecords } from './shelf-read.js';

let connection = null;
const changesTo = createShelfChangeTracker();
let answered = false;

/** This worker's own connection, opened at its first read here, again after one that failed or was closed. */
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

const readHere = async () => readShelfRecords(await database());
const startReader = () => new Worker(new URL('./shelf-read.worker.js', import.meta.url), { type: 'module' });

self.addEventListener('message', async ({ data }) => {
  try {
    const sarvs = await readInWorkerOfItsOwn(startReader, readHere);
    const changes = changesTo(sarvs);
    self.postMessage(answered ? { id: data.id, changes } : { id: data.id, sarvs });
    answered = true;
  } catch (error) {
    self.postMessage({ id: data.id, error: describeFailure(error) });
  }
});
