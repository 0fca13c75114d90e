/**
 * One read of the library for the shelf worker that started it: posts every sarv's shelf record
 * `{sarvs}`, or the reading's failure `{error: {name, message}}`, and is then ended. The whole
 * records (texts and parts, megabytes for a large library) pass through this worker's heap only.
 */
import { describeFailure, openLibraryConnection, readShelfRecords } from './shelf-read.js';

async function readOnce() {
  const database = await openLibraryConnection();
  try {
    return { sarvs: await readShelfRecords(database) };
  } finally {
    database.close();
  }
}

readOnce().then(
  (answer) => self.postMessage(answer),
  (error) => self.postMessage({ error: describeFailure(error) }),
);
