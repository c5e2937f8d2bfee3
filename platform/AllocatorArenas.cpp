/*
 * Caps the C library allocator's arenas where mallopt offers that setting.
 */
#include "AllocatorArenas.h"

#include <malloc.h>

namespace platform {

bool LimitAllocatorArenas()
{
#ifdef M_ARENA_MAX
    return ::mallopt(M_ARENA_MAX, kAllocatorArenas) == 1;
#else
    return false;
#endif
}

} // namespace platform
