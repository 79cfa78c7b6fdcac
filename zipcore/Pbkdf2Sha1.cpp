// PBKDF2-HMAC-SHA1 (see Pbkdf2Sha1.h).
//
// The loop runs on SHA1_Transform, deprecated in OpenSSL 3 for general use
// but the only way to the bare compression; no hashing of our own.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "zipcore/Pbkdf2Sha1.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstring>

namespace kavo::zip {

namespace {

constexpr size_t kBlock = SHA_CBLOCK;        // 64
constexpr size_t kDigest = SHA_DIGEST_LENGTH; // 20

// A SHA-1 state after whole blocks: the five chaining words.
struct Chain {
    uint32_t h[5];
};

Chain chainOf(const SHA_CTX &c) { return {{c.h0, c.h1, c.h2, c.h3, c.h4}}; }

// The digest of a 20-byte message hashed after one key block (whose state is
// `after`): one compression of the message with its padding.
void digestAfterKeyBlock(const Chain &after, const uint8_t message[kDigest], uint8_t digest[kDigest])
{
    uint8_t block[kBlock] = {};
    memcpy(block, message, kDigest);
    block[kDigest] = 0x80;
    const uint64_t bits = (kBlock + kDigest) * 8;
    for (int i = 0; i < 8; ++i)
        block[kBlock - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
    SHA_CTX c{};
    c.h0 = after.h[0];
    c.h1 = after.h[1];
    c.h2 = after.h[2];
    c.h3 = after.h[3];
    c.h4 = after.h[4];
    SHA1_Transform(&c, block);
    const Chain out = chainOf(c);
    for (int w = 0; w < 5; ++w)
        for (int b = 0; b < 4; ++b)
            digest[4 * w + b] = static_cast<uint8_t>(out.h[w] >> (24 - 8 * b));
}

} // namespace

bool pbkdf2HmacSha1(const uint8_t *password, size_t passwordLength, const uint8_t *salt, size_t saltLength,
                    unsigned iterations, uint8_t *out, size_t outLength)
{
    // HMAC keys longer than a block are hashed first.
    uint8_t key[kBlock] = {};
    if (passwordLength > kBlock) {
        if (!SHA1(password, passwordLength, key))
            return false;
    } else if (passwordLength) {
        memcpy(key, password, passwordLength);
    }
    uint8_t pad[kBlock];
    SHA_CTX inner, outer;
    for (size_t i = 0; i < kBlock; ++i)
        pad[i] = key[i] ^ 0x36;
    if (!SHA1_Init(&inner) || !SHA1_Update(&inner, pad, kBlock))
        return false;
    for (size_t i = 0; i < kBlock; ++i)
        pad[i] = key[i] ^ 0x5c;
    if (!SHA1_Init(&outer) || !SHA1_Update(&outer, pad, kBlock))
        return false;
    const Chain innerChain = chainOf(inner), outerChain = chainOf(outer);

    for (uint32_t index = 1; outLength; ++index) {
        // U1 = HMAC(salt || index), of any salt length, the ordinary way.
        const uint8_t be[4] = {uint8_t(index >> 24), uint8_t(index >> 16), uint8_t(index >> 8), uint8_t(index)};
        uint8_t u[kDigest], t[kDigest];
        SHA_CTX c = inner;
        if (!SHA1_Update(&c, salt, saltLength) || !SHA1_Update(&c, be, sizeof be) || !SHA1_Final(u, &c))
            return false;
        c = outer;
        if (!SHA1_Update(&c, u, kDigest) || !SHA1_Final(u, &c))
            return false;
        memcpy(t, u, kDigest);
        for (unsigned k = 1; k < iterations; ++k) {
            digestAfterKeyBlock(innerChain, u, u);
            digestAfterKeyBlock(outerChain, u, u);
            for (size_t b = 0; b < kDigest; ++b)
                t[b] ^= u[b];
        }
        const size_t take = std::min(outLength, kDigest);
        memcpy(out, t, take);
        out += take;
        outLength -= take;
    }
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(pad, sizeof pad);
    return true;
}

} // namespace kavo::zip
