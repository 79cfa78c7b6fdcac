/*
 * Builds the 256-entry table for the bytewise CRC at compile time. crc32Byte then steps a CRC
 * through it one byte at a time, with no inversion before or after.
 */
#include "zipcore/Crc32.h"

#include <array>

namespace kavo::zip {
namespace {

constexpr std::array<uint32_t, 256> makeTable()
{
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}

constexpr std::array<uint32_t, 256> kTable = makeTable();

} // namespace

// The low byte of the CRC XORed with the input byte picks the entry; the remaining 24 bits shift
// down into it.
uint32_t crc32Byte(uint32_t crc, uint8_t byte) { return kTable[(crc ^ byte) & 0xff] ^ (crc >> 8); }

} // namespace kavo::zip
