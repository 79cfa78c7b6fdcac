#pragma once
// Random bytes from the kernel (getrandom), for encryption headers and salts.

#include <cstddef>
#include <cstdint>

namespace kavo::zipwrite {

// Fills out with n random bytes; false when the kernel gives none.
bool systemRandom(uint8_t *out, size_t n);

} // namespace kavo::zipwrite
