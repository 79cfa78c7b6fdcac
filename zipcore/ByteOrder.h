#pragma once
// Little-endian loads and stores for ZIP headers. memcpy keeps them legal on
// any alignment; compilers turn them into single moves.
#include <cstdint>
#include <cstring>

namespace kavo::zip {

inline uint16_t load16(const uint8_t *p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t load32(const uint8_t *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline uint64_t load64(const uint8_t *p) { return uint64_t(load32(p)) | (uint64_t(load32(p + 4)) << 32); }

inline void store16(uint8_t *p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void store32(uint8_t *p, uint32_t v)
{
    store16(p, static_cast<uint16_t>(v));
    store16(p + 2, static_cast<uint16_t>(v >> 16));
}

inline void store64(uint8_t *p, uint64_t v)
{
    store32(p, static_cast<uint32_t>(v));
    store32(p + 4, static_cast<uint32_t>(v >> 32));
}

// Appending stores, for records built in a growing buffer (std::string or a
// byte vector).
template <typename Out> void append16(Out &out, uint16_t v)
{
    uint8_t b[2];
    store16(b, v);
    out.insert(out.end(), b, b + sizeof b);
}

template <typename Out> void append32(Out &out, uint32_t v)
{
    uint8_t b[4];
    store32(b, v);
    out.insert(out.end(), b, b + sizeof b);
}

template <typename Out> void append64(Out &out, uint64_t v)
{
    uint8_t b[8];
    store64(b, v);
    out.insert(out.end(), b, b + sizeof b);
}

} // namespace kavo::zip
