#pragma once
// CRC-32 (the ZIP polynomial) through libdeflate's accelerated routine.
#include <cstddef>
#include <cstdint>
#include <libdeflate.h>

namespace kavo::zip {

// Continues a CRC: start with crc = 0.
inline uint32_t crc32(uint32_t crc, const void *data, size_t size)
{
    return libdeflate_crc32(crc, data, size);
}

// One step of the raw table CRC (no pre/post inversion), as the traditional
// cipher needs it.
uint32_t crc32Byte(uint32_t crc, uint8_t byte);

} // namespace kavo::zip
