#pragma once
// The traditional PKWARE stream cipher ("ZipCrypto"), both directions.
//
// Weak by today's standards; kept because every ZIP tool reads it. A member
// starts with a 12-byte header whose last byte checks the password: the high
// byte of the CRC-32, or of the DOS time when the sizes follow in a data
// descriptor (flag bit 3).
#include "zipcore/Format.h"

#include <cstddef>
#include <cstdint>

namespace kavo::zip {

class PkwareCipher {
public:
    explicit PkwareCipher(const char *password);

    uint8_t decryptByte(uint8_t c)
    {
        const uint8_t plain = c ^ keyStream();
        updateKeys(plain);
        return plain;
    }
    uint8_t encryptByte(uint8_t plain)
    {
        const uint8_t c = plain ^ keyStream();
        updateKeys(plain);
        return c;
    }
    void decrypt(uint8_t *data, size_t size);
    void encrypt(uint8_t *data, size_t size);
    // Decrypts from one buffer into another (they may be the same).
    void decrypt(const uint8_t *in, uint8_t *out, size_t size);

    // Decrypts the 12-byte header and tells whether its check byte matches.
    bool checkHeader(const uint8_t header[12], uint8_t checkByte);

    // Builds an encrypted 12-byte header whose last byte is checkByte; the
    // first 11 bytes come from `random`.
    void makeHeader(const uint8_t random[11], uint8_t checkByte, uint8_t out[12]);

private:
    uint8_t keyStream() const
    {
        // Unsigned arithmetic: the 16-bit product overflows an int.
        const uint32_t t = (m_key2 | 2) & 0xffff;
        return static_cast<uint8_t>((t * (t ^ 1)) >> 8);
    }
    void updateKeys(uint8_t plain);

    uint32_t m_key0 = 0x12345678;
    uint32_t m_key1 = 0x23456789;
    uint32_t m_key2 = 0x34567890;
};

// The byte the header must end with.
inline uint8_t pkwareCheckByte(uint16_t flags, uint32_t crc, uint16_t dosTime)
{
    return (flags & kFlagDataDescriptor) ? static_cast<uint8_t>(dosTime >> 8) : static_cast<uint8_t>(crc >> 24);
}

} // namespace kavo::zip
