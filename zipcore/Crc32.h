#pragma once
// CRC-32 (the ZIP polynomial) through ISA-L's routine: on this machine it
// runs at 20-50 GB/s against libdeflate's 8-12 GB/s (the same carry-less
// multiply, wider vectors), so checking a member costs little next to
// reading or writing it.
#include <cstddef>
#include <cstdint>
#include <isa-l/crc.h>

namespace kavo::zip {

// Continues a CRC: start with crc = 0.
inline uint32_t crc32(uint32_t crc, const void *data, size_t size)
{
    // ISA-L counts in 64 bits; the ZIP CRC is its reflected gzip CRC-32.
    return crc32_gzip_refl(crc, static_cast<const unsigned char *>(data), size);
}

// One step of the raw table CRC (no pre/post inversion), as the traditional
// cipher needs it.
uint32_t crc32Byte(uint32_t crc, uint8_t byte);

} // namespace kavo::zip
