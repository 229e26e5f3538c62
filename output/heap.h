#pragma once
// Giving freed memory back to the system after work that frees large blocks.

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orvasta {

// glibc keeps large freed blocks (a long run's 8 MB series, a report's 17 MB images) in its heap
// once it has freed one of that size, and the small blocks of the next press split them, so a
// program that ran or printed once would stay that much larger, and each long run could leave
// another block behind (measured: five 1,000,000-minute runs grew by 8 to 16 MB, 200 reports by
// 19 MB). Called after a press has freed its large blocks.
inline void return_freed_memory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace orvasta
