/*
 * Runs the PKWARE stream cipher: three 32-bit keys start at fixed values, are stirred by each
 * password byte, then by every plaintext byte in order. Header and data therefore share one key
 * stream, so the header must pass through the same object first, then the member's data.
 */
#include "zipcore/PkwareCipher.h"

#include "zipcore/Crc32.h"

namespace kavo::zip {

PkwareCipher::PkwareCipher(const char *password)
{
    // A null password acts as an empty one, leaving the keys at their starting values.
    for (const char *p = password ? password : ""; *p; ++p)
        updateKeys(static_cast<uint8_t>(*p));
}

void PkwareCipher::updateKeys(uint8_t plain)
{
    m_key0 = crc32Byte(m_key0, plain);
    m_key1 = (m_key1 + (m_key0 & 0xff)) * 134775813u + 1;
    m_key2 = crc32Byte(m_key2, static_cast<uint8_t>(m_key1 >> 24));
}

void PkwareCipher::decrypt(uint8_t *data, size_t size) { decrypt(data, data, size); }

void PkwareCipher::decrypt(const uint8_t *in, uint8_t *out, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        out[i] = decryptByte(in[i]);
}

void PkwareCipher::encrypt(uint8_t *data, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        data[i] = encryptByte(data[i]);
}

bool PkwareCipher::checkHeader(const uint8_t header[12], uint8_t checkByte)
{
    uint8_t plain[12];
    // Decrypting the header advances the keys, so after a match this object continues straight
    // into the member's data.
    decrypt(header, plain, 12);
    return plain[11] == checkByte;
}

void PkwareCipher::makeHeader(const uint8_t random[11], uint8_t checkByte, uint8_t out[12])
{
    for (int i = 0; i < 11; ++i)
        out[i] = encryptByte(random[i]);
    out[11] = encryptByte(checkByte);
}

} // namespace kavo::zip
