#pragma once
// Traditional PKWARE encryption of member data (the 12-byte header, then the
// data XORed with the key stream).

#include <cstddef>
#include <cstdint>
#include <string>

namespace kavo::zipwrite {

class PkEncryptor {
public:
    // Keys from the password; the 12-byte header is built from random bytes
    // and the check byte (high byte of the CRC, or of the DOS time when the
    // member's sizes follow in a data descriptor).
    PkEncryptor(const std::string &password, uint8_t checkByte, uint8_t header[12]);

    void encrypt(uint8_t *data, size_t n);

private:
    void update(uint8_t plain);
    uint8_t streamByte() const;

    uint32_t m_k0 = 0x12345678, m_k1 = 0x23456789, m_k2 = 0x34567890;
};

inline constexpr size_t kPkHeaderSize = 12;

// Traditional encryption takes the password's bytes as they are; other tools
// read them in their own code page, so only plain ASCII opens everywhere.
bool isUsablePassword(const std::string &password);

} // namespace kavo::zipwrite
