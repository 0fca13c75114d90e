/**
 * The shelf worker: reads the library's records here, so that the page's thread never takes in
 * their texts, and answers each request `{id}` with the shelf's records: the whole list
 * `{id, sarvs}` the first time, then only the changes since its last answer `{id, changes}`; or
 * with the reading's failure `{id, error: {name, message}}`.
 */
import { createShelfChangeTracker } from './shelf-changes.js';
import { openLibraryConnection, readShelfRecords } from './shelf-read.js';

let connection = null;
const changesTo = createShelfChangeTracker();
let answered = false;

/** The worker's connection, opened at its start and again after one that failed or was closed. */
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

self.addEventListener('message', async ({ data }) => {
  try {
    const sarvs = await readShelfRecords(await database());
    const changes = changesTo(sarvs);
    self.postMessage(answered ? { id: data.id, changes } : { id: data.id, sarvs });
    answered = true;
  } catch (error) {
    self.postMessage({ id: data.id, error: { name: error?.name ?? 'Error', message: error?.message ?? String(error) } });
  }
});

database();
