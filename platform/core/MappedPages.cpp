#include "platform/core/MappedPages.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace kavo::platform {

namespace {

// /proc/self/pagemap holds one 64-bit word per virtual page; bit 63 says the
// page is present. Unlike mincore(), which asks the page cache, it ignores
// pages that read-ahead cached but nobody has touched.
constexpr uint64_t kPresent = uint64_t(1) << 63;

int pagemap()
{
    static const int fd = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    return fd;
}

} // namespace

size_t FirstUnmappedPage(const void *base, size_t from, size_t length)
{
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const int fd = pagemap();
    if (fd < 0)
        return from;
    const uintptr_t start = reinterpret_cast<uintptr_t>(base);
    uint64_t words[512];
    while (from < length) {
        const size_t pages = std::min<size_t>(512, (length - from + page - 1) / page);
        const off_t at = static_cast<off_t>((start + from) / page * sizeof(uint64_t));
        const ssize_t got = pread(fd, words, pages * sizeof(uint64_t), at);
        if (got <= 0)
            return from;
        const size_t n = static_cast<size_t>(got) / sizeof(uint64_t);
        for (size_t i = 0; i < n; ++i)
            if (!(words[i] & kPresent))
                return from + i * page;
        from += n * page;
    }
    return length;
}

} // namespace kavo::platform
