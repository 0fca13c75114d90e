/**
 * What the pages left in local storage once the application has ended, read from its profile's
 * files: a page that starts again would read it and may write over it before a test can look.
 *
 * The engine keeps local storage in a LevelDB database whose log holds every write in order
 * (records in 32 KiB blocks, each a batch of puts and deletes); a value is one format byte (1:
 * Latin-1, 0: UTF-16LE) and the text. The log is read as it is until the database is opened
 * again, which a test does not do before it looks.
 */
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

const blockSize = 32768;
const headerSize = 7;
const fullRecord = 1;
const firstPart = 2;
const middlePart = 3;
const lastPart = 4;

/** The log's records, parts joined. */
function logRecords(bytes) {
  const records = [];
  let parts = [];
  for (let block = 0; block < bytes.length; block += blockSize) {
    const end = Math.min(block + blockSize, bytes.length);
    for (let at = block; at + headerSize <= end; ) {
      const length = bytes.readUInt16LE(at + 4);
      const type = bytes[at + 6];
      // The rest of a block too short for a record is filled with zeros.
      if (type === 0) break;
      const data = bytes.subarray(at + headerSize, at + headerSize + length);
      at += headerSize + length;
      if (type === fullRecord) records.push(data);
      else if (type === firstPart) parts = [data];
      else if (type === middlePart) parts.push(data);
      else if (type === lastPart) records.push(Buffer.concat([...parts, data]));
    }
  }
  return records;
}

function readVarint(bytes, at) {
  let value = 0;
  for (let shift = 0; ; shift += 7) {
    const byte = bytes[at++];
    value += (byte & 0x7f) * 2 ** shift;
    if (byte < 0x80) return [value, at];
  }
}

/** The puts (value) and deletes (null) of one batch, in order. */
function* batchWrites(record) {
  const count = record.readUInt32LE(8);
  let at = 12;
  for (let i = 0; i < count; i += 1) {
    const tag = record[at++];
    let length;
    [length, at] = readVarint(record, at);
    const key = record.subarray(at, at + length);
    at += length;
    if (tag !== 1) {
      yield { key, value: null };
      continue;
    }
    [length, at] = readVarint(record, at);
    yield { key, value: record.subarray(at, at + length) };
    at += length;
  }
}

function storedText(value) {
  const text = value.subarray(1);
  return value[0] === 1 ? text.toString('latin1') : text.toString('utf16le');
}

/**
 * The last value a page of `origin` stored under `key` before the application ended, or null.
 * @param {string} dataDir the application's data directory (XDG_DATA_HOME of its launch)
 * @param {string} origin e.g. "quillo://localhost"
 * @param {string} key a Latin-1 key
 * @returns {string|null}
 */
export function localStorageItemOnDisk(dataDir, origin, key) {
  const folder = join(dataDir, 'com.quillo.mac', 'webengine', 'Local Storage', 'leveldb');
  const wanted = Buffer.concat([Buffer.from(`_${origin}\0`, 'latin1'), Buffer.from([1]), Buffer.from(key, 'latin1')]);
  let found = null;
  const logs = readdirSync(folder).filter((name) => name.endsWith('.log')).sort();
  for (const name of logs) {
    for (const record of logRecords(readFileSync(join(folder, name)))) {
      for (const write of batchWrites(record)) {
        if (write.key.equals(wanted)) found = write.value === null ? null : storedText(write.value);
      }
    }
  }
  return found;
}
