#include "platform/HeapPolicy.h"

#include <malloc.h>

namespace lodgeview {

void SetLongRunHeapPolicy(int arenas)
{
    // A fixed threshold also switches glibc's raising of it off.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_ARENA_MAX, arenas);
}

void ReturnFreeHeap() { malloc_trim(0); }

} // namespace lodgeview
