// Random bytes from the kernel (see SystemRandom.h).
#include "zipcore/write/SystemRandom.h"

#include <sys/random.h>

#include <cerrno>

namespace kavo::zipwrite {

bool systemRandom(uint8_t *out, size_t n)
{
    size_t got = 0;
    while (got < n) {
        const ssize_t r = getrandom(out + got, n - got, 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        got += size_t(r);
    }
    return true;
}

} // namespace kavo::zipwrite
