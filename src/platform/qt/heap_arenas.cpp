#include "heap_arenas.h"

#include <malloc.h>

namespace quillo::platform::qt {

void limit_heap_arenas() {
#ifdef __GLIBC__
  // The web engine runs some thirty threads in this process, and the C library gives each its
  // own heap. Memory one thread freed could then serve no other, and each long sarv opened left
  // tens of megabytes free but kept. With two heaps, freed memory is used again.
  mallopt(M_ARENA_MAX, 2);
#endif
}

}  // namespace quillo::platform::qt
