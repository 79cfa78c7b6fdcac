// AES-256 encryption of member data (see AesEncrypt.h).
#include "zipcore/write/AesEncrypt.h"

#include "zipcore/write/SystemRandom.h"

namespace kavo::zipwrite {

using namespace kavo::zip;

bool AesEncryptor::begin(const std::string &password)
{
    if (!systemRandom(m_head, kAesSalt256Size))
        return false;
    return m_cipher.init(password.c_str(), kAesStrength256, m_head, nullptr, m_head + kAesSalt256Size);
}

} // namespace kavo::zipwrite
