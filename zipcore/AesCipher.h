#pragma once
// AES encryption of members (method 99, AE-1 and AE-2), both directions, on
// OpenSSL's libcrypto.
//
// Data layout of an AES member: salt (8, 12 or 16 bytes), a 2-byte password
// verifier, the AES-CTR encrypted data, and a 10-byte HMAC-SHA1 of the
// encrypted data. Keys come from PBKDF2-HMAC-SHA1 with 1000 iterations. The
// counter is little-endian and starts at 1.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace kavo::zip {

class AesCipher {
public:
    // strength 1, 2, 3 = 128, 192, 256 bits.
    static size_t saltSize(uint8_t strength) { return strength >= 1 && strength <= 3 ? 4 + 4 * strength : 0; }

    AesCipher();
    ~AesCipher();
    AesCipher(const AesCipher &) = delete;
    AesCipher &operator=(const AesCipher &) = delete;

    // Derives the keys from the password's bytes (UTF-8, as other tools on
    // Linux take them); false when the verifier does not match the password
    // (or strength is invalid). When verifier is null the derived verifier is
    // written to verifierOut instead (encryption).
    bool init(const char *password, uint8_t strength, const uint8_t *salt, const uint8_t *verifier,
              uint8_t *verifierOut = nullptr);

    // Decrypt: authenticate the ciphertext, then decrypt in place.
    void decrypt(uint8_t *data, size_t size);
    // Encrypt in place, then authenticate the ciphertext.
    void encrypt(uint8_t *data, size_t size);
    // The 10-byte authentication code of everything processed so far.
    void finish(uint8_t code[10]);

private:
    void crypt(uint8_t *data, size_t size);
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace kavo::zip
