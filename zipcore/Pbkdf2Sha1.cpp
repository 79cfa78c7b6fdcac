// PBKDF2-HMAC-SHA1 (see Pbkdf2Sha1.h).
#include "zipcore/Pbkdf2Sha1.h"

#include <openssl/core_names.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include <memory>

namespace kavo::zip {

namespace {

// One deleter serves both libcrypto handles, calling the free function that matches each type.
struct KdfFree {
    void operator()(EVP_KDF *kdf) const { EVP_KDF_free(kdf); }
    void operator()(EVP_KDF_CTX *ctx) const { EVP_KDF_CTX_free(ctx); }
};

// The compression workers derive keys side by side: one context each.
EVP_KDF_CTX *threadContext()
{
    // kdf is declared before context, so at thread exit the context is freed before the algorithm
    // it was made from. A failed fetch leaves both null for the rest of the thread, and every call
    // there returns false.
    thread_local const std::unique_ptr<EVP_KDF, KdfFree> kdf(EVP_KDF_fetch(nullptr, OSSL_KDF_NAME_PBKDF2, nullptr));
    thread_local const std::unique_ptr<EVP_KDF_CTX, KdfFree> context(kdf ? EVP_KDF_CTX_new(kdf.get()) : nullptr);
    return context.get();
}

} // namespace

bool pbkdf2HmacSha1(const uint8_t *password, size_t passwordLength, const uint8_t *salt, size_t saltLength,
                    unsigned iterations, uint8_t *out, size_t outLength)
{
    EVP_KDF_CTX *context = threadContext();
    if (!context)
        return false;
    // A writable array, since the param constructor takes char*; size 0 has the length taken from
    // the terminated string.
    char digest[] = "SHA1";
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_PASSWORD, const_cast<uint8_t *>(password), passwordLength),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<uint8_t *>(salt), saltLength),
        OSSL_PARAM_construct_uint(OSSL_KDF_PARAM_ITER, &iterations),
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_end(),
    };
    // The params travel with each derive, so the reused context takes this call's password, salt
    // and iterations; only a return of 1 counts as success.
    return EVP_KDF_derive(context, out, outLength, params) == 1;
}

} // namespace kavo::zip
