#pragma once
// Which pages of a memory map this process has touched (plain C++, no Qt):
// the engine uses it to follow a writer that reports no progress of its own.
#include <cstddef>

namespace kavo::platform {

// The offset of the first page in [from, length) of the map at base that is
// not in this process's page table (never touched, or dropped since), or
// length when every page is; from must be page-aligned. Returns from when the
// system cannot tell.
size_t FirstUnmappedPage(const void *base, size_t from, size_t length);

} // namespace kavo::platform
