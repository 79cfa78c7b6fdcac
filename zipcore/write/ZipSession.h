#pragma once
// One kvzip call: the request decoded from the block, and the way back to
// the caller (progress, questions, notices, cancellation). Every callback
// runs on the caller's thread.

#include "engine/EngineContract.h"
#include "zipcore/write/Encryption.h"

#include <cstdint>
#include <string>

namespace kavo::zipwrite {

struct ZipRequest {
    int32_t action = 0;
    std::string zipFile;
    const char *itemList = nullptr;
    int level = 5;
    bool recurse = false;
    bool noDirectoryNames = false;
    bool noDirectoryEntries = false;
    bool includeHidden = false;
    bool quiet = false;
    bool minorCancel = false;
    int32_t encryptFlag = 0;     // as the block gives it (kEncrypt...; checked by checkEncryption)
    EncryptionChoice encryption; // what it asks for, once checked
    bool multiVolume = false;
    bool wipe = false;
    bool wipeSubfolders = false;
    bool wipeHidden = false;
};

class ZipSession {
public:
    explicit ZipSession(const kavo::engine::ZipBlock &block);

    // Decodes the block into request(); returns kOk or the code of the first
    // flag, option or string this library does not implement (with its name
    // in unsupportedName()).
    int32_t decode();
    const ZipRequest &request() const { return m_request; }
    // Checks the encryption the block asks for and fills request().encryption;
    // returns kOk or the code to refuse the call with (a message 13 sent).
    int32_t checkEncryption();
    const std::string &unsupportedName() const { return m_unsupported; }

    // Progress; true when the caller asked to stop (the minor callback's
    // answer counts only with ZSO_MINORCANCEL).
    bool major(const std::string &item, int percent);
    bool minor(const std::string &item, int percent);
    bool cancelled() const { return m_cancelled; }
    void cancel() { m_cancelled = true; }

    int32_t ask(uint32_t msgId, uint32_t mbType, int32_t p1, int32_t p2, const std::string &text1 = {},
                const std::string &text2 = {});
    // Message 12, unless QuietFlag.
    void notice(const std::string &text, const std::string &path = {});
    // Message 13 with the code; returns the code.
    int32_t fail(int32_t code, const std::string &text, const std::string &path = {});
    // Members this call removed (delete) or wrote from files (update, add),
    // counted only for an archive that was written.
    void setMembersChanged(uint32_t count) { m_membersChanged = count; }
    // Message 11, with p1 = 9 after a cancel and p2 = the members changed.
    void end(int32_t result);

private:
    const kavo::engine::ZipBlock &m_block;
    ZipRequest m_request;
    std::string m_unsupported;
    bool m_cancelled = false;
    uint32_t m_membersChanged = 0;
};

} // namespace kavo::zipwrite
