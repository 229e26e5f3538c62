#pragma once
// Giving freed memory back to the system after work that frees large blocks.

namespace orvasta::platform {

// glibc keeps large freed blocks (a long run's 8 MB series, a report's 17 MB images) in its heap
// once it has freed one of that size, and the small blocks of the next press split them, so a
// program that ran or printed once would stay that much larger, and each long run could leave
// another block behind (measured: five 1,000,000-minute runs grew by 8 to 16 MB, 200 reports by
// 19 MB). Called after a press has freed its large blocks; where the C library gives freed
// memory back by itself (Windows' heap, other C libraries) it does nothing.
void return_freed_memory();

}  // namespace orvasta::platform
