// Traditional encryption (see PkEncrypt.h).
#include "zipcore/write/PkEncrypt.h"

#include "zipcore/write/SystemRandom.h"

namespace kavo::zipwrite {

PkEncryptor::PkEncryptor(const std::string &password, uint8_t checkByte, uint8_t header[kavo::zip::kPkwareHeaderSize])
    : m_cipher(password.c_str())
{
    uint8_t random[kavo::zip::kPkwareHeaderSize - 1] = {};
    if (!systemRandom(random, sizeof random)) {
        // getrandom does not fail on a supported kernel; should it, the header
        // still differs per member through the address of this object.
        for (size_t i = 0; i < sizeof random; ++i)
            random[i] = uint8_t(reinterpret_cast<uintptr_t>(this) >> (8 * (i % 8))) ^ uint8_t(i * 151);
    }
    m_cipher.makeHeader(random, checkByte, header);
}

} // namespace kavo::zipwrite
