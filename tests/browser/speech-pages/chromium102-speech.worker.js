// The speech worker as it runs where the modern stream, promise and buffer
// methods are missing.
import './without-modern-apis.js';
import '../../../web/speech/speech.worker.js';
