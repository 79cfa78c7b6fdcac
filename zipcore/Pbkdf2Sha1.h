#pragma once
// PBKDF2 with HMAC-SHA1, the key derivation of AES-encrypted members, on the
// SHA-1 compression of OpenSSL's libcrypto.
//
// Every AES member derives its own keys (1,000 iterations, 8,000 SHA-1
// blocks). libcrypto's PKCS5_PBKDF2_HMAC_SHA1 goes through its provider
// layer on every iteration and costs about four times the blocks themselves;
// for many small members that is most of the time an archive takes. Here the
// padded inner and outer key blocks are hashed once and every iteration is
// just the two compressions it needs. The result is the same (checked
// against libcrypto's own in the tests).
#include <cstddef>
#include <cstdint>

namespace kavo::zip {

// Derives outLength bytes into out; false only when libcrypto fails.
bool pbkdf2HmacSha1(const uint8_t *password, size_t passwordLength, const uint8_t *salt, size_t saltLength,
                    unsigned iterations, uint8_t *out, size_t outLength);

} // namespace kavo::zip
