// The browser process's allocator, linked into the executable (the pages' processes keep
// Chromium's own). The web engine's threads free far more than they keep: each open of a long
// sarv reads thousands of records and blobs. The system allocator kept those pages resident until
// asked, one reading's high-water mark after another; this one gives freed pages back on its own
// thread about a second after they are freed, without holding its arenas for a whole sweep.
extern "C" {
// Read by the allocator before the first allocation; the name is its own.
extern const char* malloc_conf;
const char* malloc_conf = "background_thread:true,dirty_decay_ms:1000,muzzy_decay_ms:0";
}
