/*
 * Encrypts and decrypts ZIP entry data with AES in counter mode, checked by HMAC-SHA1. init
 * derives the AES key, the HMAC key and a two-byte password verifier from the password and salt
 * with PBKDF2-HMAC-SHA1 at 1000 iterations, and it must succeed before any other call. crypt XORs
 * data with a key stream made by ECB-encrypting little-endian counter blocks. encrypt and decrypt
 * both feed the ciphertext to the HMAC, and finish returns its first 10 bytes.
 */
#include "zipcore/AesCipher.h"

#include "zipcore/ByteOrder.h"
#include "zipcore/Pbkdf2Sha1.h"

#include <algorithm>
#include <cstring>
#include <openssl/core_names.h>
#include <openssl/evp.h>

namespace kavo::zip {

struct AesCipher::State {
    EVP_CIPHER_CTX *cipher = nullptr;
    EVP_MAC *macAlg = nullptr;
    EVP_MAC_CTX *mac = nullptr;
    uint64_t counter = 0;
    // Counter blocks: the counter in the first 8 bytes, little-endian, the
    // rest zero. Their encryption is the key stream.
    uint8_t counters[16 * 256] = {};
    // Holds 4096 bytes of key stream, and streamPos marks how much is used. Leftovers carry into
    // the next crypt call, so data split across calls gets the same stream as in one call.
    uint8_t stream[16 * 256];
    size_t streamPos = sizeof stream; // nothing buffered
    ~State()
    {
        EVP_CIPHER_CTX_free(cipher);
        EVP_MAC_CTX_free(mac);
        EVP_MAC_free(macAlg);
    }
};

AesCipher::AesCipher() : m_state(new State) {}
AesCipher::~AesCipher() = default;

bool AesCipher::init(const char *password, uint8_t strength, const uint8_t *salt, const uint8_t *verifier,
                     uint8_t *verifierOut)
{
    const size_t keySize = saltSize(strength) * 2;
    // A strength for which saltSize returns 0 is refused.
    if (!keySize)
        return false;
    // Layout: keySize bytes of AES key, keySize bytes of HMAC key, then 2 verifier bytes. A
    // 16-byte key needs 34 bytes; a 32-byte key uses all 66.
    uint8_t derived[32 + 32 + 2];
    const char *pw = password ? password : "";
    if (!pbkdf2HmacSha1(reinterpret_cast<const uint8_t *>(pw), strlen(pw), salt, saltSize(strength), 1000, derived,
                        2 * keySize + 2))
        return false;
    // A given verifier that doesn't match the derived one rejects the password before any cipher
    // is set up.
    if (verifier && memcmp(derived + 2 * keySize, verifier, 2) != 0)
        return false;
    if (verifierOut)
        memcpy(verifierOut, derived + 2 * keySize, 2);

    State &s = *m_state;
    const EVP_CIPHER *ecb = keySize == 16 ? EVP_aes_128_ecb() : keySize == 24 ? EVP_aes_192_ecb() : EVP_aes_256_ecb();
    s.cipher = EVP_CIPHER_CTX_new();
    if (!s.cipher || !EVP_EncryptInit_ex(s.cipher, ecb, nullptr, derived, nullptr))
        return false;
    // With no padding, each update turns the 4096 counter bytes into exactly 4096 key-stream
    // bytes.
    EVP_CIPHER_CTX_set_padding(s.cipher, 0);
    s.macAlg = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    if (!s.macAlg)
        return false;
    s.mac = EVP_MAC_CTX_new(s.macAlg);
    char digest[] = "SHA1";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_END};
    if (!s.mac || !EVP_MAC_init(s.mac, derived + keySize, keySize, params))
        return false;
    s.counter = 0;
    s.streamPos = sizeof s.stream;
    return true;
}

void AesCipher::crypt(uint8_t *data, size_t size)
{
    State &s = *m_state;
    while (size) {
        if (s.streamPos == sizeof s.stream) {
            // The counter is incremented before each block, so the first refill encrypts counters
            // 1 to 256 and the next 257 to 512.
            for (size_t b = 0; b < sizeof s.counters; b += 16)
                store64(s.counters + b, ++s.counter);
            int outLen = 0;
            EVP_EncryptUpdate(s.cipher, s.stream, &outLen, s.counters, sizeof s.counters);
            s.streamPos = 0;
        }
        const size_t take = std::min(size, sizeof s.stream - s.streamPos);
        const uint8_t *key = s.stream + s.streamPos;
        // Eight bytes at a time: byte by byte this loop cost more than the cipher.
        size_t i = 0;
        for (; i + 8 <= take; i += 8) {
            uint64_t d, k;
            memcpy(&d, data + i, 8);
            memcpy(&k, key + i, 8);
            d ^= k;
            memcpy(data + i, &d, 8);
        }
        for (; i < take; ++i)
            data[i] ^= key[i];
        s.streamPos += take;
        data += take;
        size -= take;
    }
}

void AesCipher::decrypt(uint8_t *data, size_t size)
{
    // The HMAC covers the ciphertext, so decrypt hashes before decrypting and encrypt hashes after
    // encrypting.
    EVP_MAC_update(m_state->mac, data, size);
    crypt(data, size);
}

void AesCipher::encrypt(uint8_t *data, size_t size)
{
    crypt(data, size);
    EVP_MAC_update(m_state->mac, data, size);
}

void AesCipher::finish(uint8_t code[10])
{
    uint8_t full[EVP_MAX_MD_SIZE];
    size_t len = 0;
    EVP_MAC_final(m_state->mac, full, &len, sizeof full);
    // HMAC-SHA1 yields 20 bytes, of which only the first 10 are kept.
    memcpy(code, full, 10);
}

} // namespace kavo::zip
