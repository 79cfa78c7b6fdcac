#pragma once
// PBKDF2 with HMAC-SHA1, the key derivation of AES-encrypted members, by
// libcrypto's own PBKDF2.
//
// Every AES member derives its own keys (1,000 iterations). Fetching the
// algorithm is a good part of a derivation's cost in libcrypto 3, so each
// thread fetches it once and keeps its context.
#include <cstddef>
#include <cstdint>

namespace kavo::zip {

// Derives outLength bytes into out; false only when libcrypto fails.
bool pbkdf2HmacSha1(const uint8_t *password, size_t passwordLength, const uint8_t *salt, size_t saltLength,
                    unsigned iterations, uint8_t *out, size_t outLength);

} // namespace kavo::zip
