/*
 * Wraps calloc and free with a relaxed atomic count of live blocks; a zero-byte request still gets
 * a one-byte block, so each success is counted and freeable.
 */
#include "platform/shellns/Malloc.h"

#include <atomic>
#include <cstdlib>

namespace kavo::shellns {
namespace {
std::atomic<long> g_live{0};
}

void *ShellAlloc(size_t size)
{
    void *block = std::calloc(1, size ? size : 1);
    if (block)
        g_live.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void ShellFree(void *block)
{
    if (!block)
        return;
    g_live.fetch_sub(1, std::memory_order_relaxed);
    std::free(block);
}

long ShellLiveBlocks() { return g_live.load(std::memory_order_relaxed); }

} // namespace kavo::shellns
