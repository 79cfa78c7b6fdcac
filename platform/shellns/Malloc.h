#pragma once
// The namespace's task allocator: every item id list the namespace hands out
// is allocated here and must be freed here.

#include <cstddef>
#include <cstdint>

namespace kavo::shellns {

// Zero-filled block of `size` bytes; nullptr when the allocation fails.
void *ShellAlloc(size_t size);
void ShellFree(void *block);
// Blocks allocated and not yet freed (for leak checks in tests).
long ShellLiveBlocks();

} // namespace kavo::shellns
