// The speech worker with the runtime files it reads recorded.
import './record-runtime-reads.js';
import '../../../web/speech/speech.worker.js';
