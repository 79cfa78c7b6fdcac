// Traditional PKWARE encryption (see PkEncrypt.h).
#include "zipcore/write/PkEncrypt.h"

#include <sys/random.h>

#include <array>

namespace kavo::zipwrite {
namespace {

constexpr std::array<uint32_t, 256> makeCrcTable()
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

constexpr std::array<uint32_t, 256> kCrcTable = makeCrcTable();

inline uint32_t crcStep(uint32_t crc, uint8_t b) { return kCrcTable[(crc ^ b) & 0xff] ^ (crc >> 8); }

void randomBytes(uint8_t *out, size_t n)
{
    size_t got = 0;
    while (got < n) {
        ssize_t r = getrandom(out + got, n - got, 0);
        if (r <= 0)
            break;
        got += size_t(r);
    }
    // getrandom cannot fail on a supported kernel; keep the header unpredictable
    // anyway should it ever return short.
    for (; got < n; ++got)
        out[got] = uint8_t(reinterpret_cast<uintptr_t>(out) >> (got % 8));
}

} // namespace

PkEncryptor::PkEncryptor(const std::string &password, uint8_t checkByte, uint8_t header[12])
{
    for (unsigned char c : password)
        update(c);
    randomBytes(header, kPkHeaderSize - 1);
    header[kPkHeaderSize - 1] = checkByte;
    encrypt(header, kPkHeaderSize);
}

void PkEncryptor::update(uint8_t plain)
{
    m_k0 = crcStep(m_k0, plain);
    m_k1 = (m_k1 + (m_k0 & 0xff)) * 134775813u + 1;
    m_k2 = crcStep(m_k2, uint8_t(m_k1 >> 24));
}

uint8_t PkEncryptor::streamByte() const
{
    // In 32 unsigned bits: the 16-bit product overflows a plain int.
    uint32_t t = (m_k2 | 2) & 0xffff;
    return uint8_t((t * (t ^ 1)) >> 8);
}

void PkEncryptor::encrypt(uint8_t *data, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        uint8_t plain = data[i];
        data[i] = plain ^ streamByte();
        update(plain);
    }
}

bool isUsablePassword(const std::string &password)
{
    for (unsigned char c : password)
        if (c < 0x20 || c > 0x7e)
            return false;
    return true;
}

} // namespace kavo::zipwrite
