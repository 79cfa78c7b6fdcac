#pragma once
// Traditional encryption of member data: the 12-byte header, then the
// data through the core's cipher.

#include "zipcore/Format.h"
#include "zipcore/PkwareCipher.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kavo::zipwrite {

class PkEncryptor {
public:
    // Keys from the password; the header is built from random bytes and the
    // check byte (high byte of the CRC, or of the DOS time when the member's
    // sizes follow in a data descriptor).
    PkEncryptor(const std::string &password, uint8_t checkByte, uint8_t header[kavo::zip::kPkwareHeaderSize]);

    void encrypt(uint8_t *data, size_t n) { m_cipher.encrypt(data, n); }

private:
    kavo::zip::PkwareCipher m_cipher;
};

} // namespace kavo::zipwrite
