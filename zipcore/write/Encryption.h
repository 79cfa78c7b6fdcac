#pragma once
// The encryption a kvzip call asks for (the block's encryptFlag) and the
// password it goes with.

#include <string>

namespace kavo::zipwrite {

enum class Encryption {
    None,
    Traditional, // encryptFlag 1: readable everywhere, but broken by known plain text
    Aes256,      // encryptFlag 2: method 99, AE-1/AE-2, AES-256
};

struct EncryptionChoice {
    Encryption kind = Encryption::None;
    std::string password; // UTF-8 bytes, never empty when kind is not None
};

} // namespace kavo::zipwrite
