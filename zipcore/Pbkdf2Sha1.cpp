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

// The digest of a 20-byte message hashed after one key block: one
// compression of the message in its padded block. The padding never
// changes, so the block is laid out once and only the message rewritten.
class AfterKeyBlock {
public:
    explicit AfterKeyBlock(const SHA_CTX &keyed) : m_keyed(keyed)
    {
        memset(m_block, 0, sizeof m_block);
        m_block[kDigest] = 0x80;
        const uint64_t bits = (kBlock + kDigest) * 8;
        for (int i = 0; i < 8; ++i)
            m_block[kBlock - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
    }

    void digest(const uint8_t message[kDigest], uint8_t out[kDigest])
    {
        memcpy(m_block, message, kDigest);
        SHA_CTX c = m_keyed;
        SHA1_Transform(&c, m_block);
        const uint32_t h[5] = {c.h0, c.h1, c.h2, c.h3, c.h4};
        for (int w = 0; w < 5; ++w)
            for (int b = 0; b < 4; ++b)
                out[4 * w + b] = static_cast<uint8_t>(h[w] >> (24 - 8 * b));
    }

private:
    SHA_CTX m_keyed;
    uint8_t m_block[kBlock];
};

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
    AfterKeyBlock innerHash(inner), outerHash(outer);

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
            innerHash.digest(u, u);
            outerHash.digest(u, u);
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
