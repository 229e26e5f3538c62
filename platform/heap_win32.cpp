#include "platform/heap.h"

namespace orvasta::platform {

// The process heap decommits large freed blocks itself.
void return_freed_memory() {}

}  // namespace orvasta::platform
