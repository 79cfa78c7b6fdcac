// Traditional PKWARE encryption (see PkEncrypt.h).
#include "zipcore/write/PkEncrypt.h"

#include <sys/random.h>

#include <cerrno>

namespace kavo::zipwrite {

namespace {

bool randomBytes(uint8_t *out, size_t n)
{
    size_t got = 0;
    while (got < n) {
        ssize_t r = getrandom(out + got, n - got, 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        got += size_t(r);
    }
    return true;
}

} // namespace

PkEncryptor::PkEncryptor(const std::string &password, uint8_t checkByte, uint8_t header[kavo::zip::kPkwareHeaderSize])
    : m_cipher(password.c_str())
{
    uint8_t random[kavo::zip::kPkwareHeaderSize - 1] = {};
    if (!randomBytes(random, sizeof random)) {
        // getrandom does not fail on a supported kernel; should it, the header
        // still differs per member through the address of this object.
        for (size_t i = 0; i < sizeof random; ++i)
            random[i] = uint8_t(reinterpret_cast<uintptr_t>(this) >> (8 * (i % 8))) ^ uint8_t(i * 151);
    }
    m_cipher.makeHeader(random, checkByte, header);
}

bool isUsablePassword(const std::string &password)
{
    for (unsigned char c : password)
        if (c < 0x20 || c > 0x7e)
            return false;
    return true;
}

} // namespace kavo::zipwrite
