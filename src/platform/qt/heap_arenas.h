#pragma once
// How the browser process's heap is shared between its threads.

namespace quillo::platform::qt {

// Lets every thread of the process allocate from at most two heaps. Must run before the process
// starts its threads: a thread keeps the heap it was given first.
void limit_heap_arenas();

}  // namespace quillo::platform::qt
