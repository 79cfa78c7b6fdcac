#pragma once
// AES-256 encryption of one member's data (method 99): a salt of its own
// from the kernel, the keys derived from it and the password, the data
// encrypted and authenticated as it goes, the code after it.
//
// Deriving the keys costs 8,000 SHA-1 blocks, so it happens where the member
// is compressed (a pipeline worker), never on the caller's thread.

#include "zipcore/AesCipher.h"
#include "zipcore/Format.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kavo::zipwrite {

inline constexpr size_t kAesHeadSize = kavo::zip::kAesSalt256Size + kavo::zip::kAesPasswordVerifierSize;

class AesEncryptor {
public:
    // Draws the salt and derives the keys; false when the kernel gives no
    // random bytes or libcrypto fails: a salt must never repeat, so there is
    // no fallback.
    bool begin(const std::string &password);

    // Salt and password verifier, written before the data.
    const uint8_t *head() const { return m_head; }
    void encrypt(uint8_t *data, size_t n) { m_cipher.encrypt(data, n); }
    // The authentication code of everything encrypted, written after the data.
    void finish(uint8_t code[kavo::zip::kAesAuthCodeSize]) { m_cipher.finish(code); }

private:
    kavo::zip::AesCipher m_cipher;
    uint8_t m_head[kAesHeadSize] = {};
};

// AE-2 (CRC 0) for members whose CRC would give their few bytes away, AE-1
// (the real CRC, a second check after decryption) for the rest.
inline uint16_t aesVersionFor(uint64_t size)
{
    return size < kavo::zip::kAesCrcHidingLimit ? kavo::zip::kAesVersionAe2 : kavo::zip::kAesVersionAe1;
}

} // namespace kavo::zipwrite
