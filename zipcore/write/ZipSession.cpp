// Callbacks and request decoding of one kvzip call (see ZipSession.h).
#include "zipcore/write/ZipSession.h"

#include "zipcore/NameCodec.h"
#include "zipcore/write/WriteErrors.h"

namespace kavo::zipwrite {

using namespace kavo::engine;

// Only a reference is kept, so the block must outlive the session and every callback call.
ZipSession::ZipSession(const ZipBlock &block) : m_block(block) {}

namespace {

// A string counts as given only when it is non-null and not empty.
bool filled(const char *s) { return s && *s; }

} // namespace

int32_t ZipSession::decode()
{
    const ZipBlock &b = m_block;
    ZipRequest &r = m_request;
    r.action = b.action;
    // A null archive name becomes an empty string, so later code never sees null here.
    r.zipFile = b.lpszZipFile ? b.lpszZipFile : "";
    // The item list is kept as the block's pointer and is not copied, so it is valid only while
    // the block is.
    r.itemList = b.lpszItemList;
    r.level = b.compFactor;
    r.recurse = b.recurseFlag != 0;
    r.noDirectoryNames = b.noDirectoryNamesFlag != 0;
    r.noDirectoryEntries = b.noDirectoryEntriesFlag != 0;
    r.includeHidden = b.includeSysHiddenFlag != 0;
    r.quiet = b.quietFlag != 0;
    // This is the one known subOptions bit that the checks below accept, which is why the
    // unknown-bits mask there is 0x003f and not 0x003d.
    r.minorCancel = (b.subOptions & 0x0002) != 0;
    r.encryptFlag = b.encryptFlag;
    r.multiVolume = (b.multiVolControl & kMvUseMulti) != 0;
    // The erase switches qualify a multi-disk run and mean nothing without one.
    r.wipe = r.multiVolume && (b.multiVolControl & kMvWipe);
    r.wipeSubfolders = r.multiVolume && (b.multiVolControl & kMvSubdir);
    r.wipeHidden = r.multiVolume && (b.multiVolControl & kMvSysHide);

    struct Check {
        bool set;
        const char *name;
    };
    // The order of this table decides what is reported: the first set entry wins. For example, a
    // block with both DosifyFlag set and CompFactor 12 reports "DosifyFlag". The last entries
    // refuse unknown bits and a level outside 0..9.
    const Check checks[] = {
        {b.dosifyFlag != 0, "DosifyFlag"},
        {b.pathForTempFlag != 0, "PathForTempFlag"},
        {filled(b.lpszTempPath), "lpszTempPath"},
        {b.fixFlag != 0, "FixFlag"},
        {b.fixHarderFlag != 0, "FixHarderFlag"},
        {b.includeVolumeFlag != 0, "IncludeVolumeFlag"},
        {b.deleteOriginalFlag != 0, "DeleteOriginalFlag"},
        {b.growExistingFlag != 0, "GrowExistingFlag"},
        {b.convertLFtoCRLFFlag != 0, "ConvertLFtoCRLFFlag"},
        {b.addCommentFlag != 0, "AddCommentFlag"},
        {filled(b.lpszComment), "lpszComment"},
        {b.afterDateFlag != 0, "AfterDateFlag"},
        {filled(b.lpszDate), "lpszDate"},
        {b.oldAsLatestFlag != 0, "OldAsLatestFlag"},
        {b.includeOnlyFollowingFlag != 0, "IncludeOnlyFollowingFlag"},
        {filled(b.lpszIncludeFollowing), "lpszIncludeFollowing"},
        {b.excludeFollowingFlag != 0, "ExcludeFollowingFlag"},
        {filled(b.lpszExcludeFollowing), "lpszExcludeFollowing"},
        {b.dontCompressTheseSuffixesFlag != 0, "DontCompressTheseSuffixesFlag"},
        {filled(b.lpszStoreSuffixes), "lpszStoreSuffixes"},
        {b.diagnosticFlag != 0, "bDiagnostic"},
        {filled(b.lpszExtProgTitle), "lpszExtProgTitle"},
        {(b.multiVolControl & kMvFormat) != 0, "MV_FORMAT"},
        {(b.multiVolControl & kMvLowDense) != 0, "MV_LOWDENSE"},
        {(b.multiVolControl & kMvCdFirst) != 0, "MV_CDFIRST"},
        {(b.subOptions & 0x0001) != 0, "ZSO_RELATIVEPATH"},
        {(b.subOptions & 0x0004) != 0, "ZSO_EXTERNALPROG"},
        {(b.subOptions & 0x0008) != 0, "ZSO_EXTPROGCANCEL"},
        {(b.subOptions & 0x0010) != 0, "ZSO_IGNORELONGNAMES"},
        {(b.subOptions & 0x0020) != 0, "ZSO_MANGLELONGNAMES"},
        {(b.subOptions & ~0x003f) != 0, "subOptions"},
        {(b.multiVolControl & ~(kMvUseMulti | kMvFormat | kMvLowDense | kMvWipe | kMvSubdir | kMvSysHide |
                                kMvCdFirst)) != 0,
         "multiVolControl"},
        {b.compFactor < 0 || b.compFactor > 9, "CompFactor"},
    };
    for (const Check &c : checks) {
        if (c.set) {
            // Only the first refused name is kept, and decoding stops at once, so the request may
            // be only partly filled after a failure.
            m_unsupported = c.name;
            return kErrUnsupportedOption;
        }
    }
    return kOk;
}

int32_t ZipSession::checkEncryption()
{
    ZipRequest &r = m_request;
    Encryption kind;
    switch (r.encryptFlag) {
    case kEncryptNone:
        // This returns before the password checks, so a password given without encryption is
        // ignored.
        r.encryption = {};
        return kOk;
    case kEncryptTraditional:
        kind = Encryption::Traditional;
        break;
    case kEncryptAes256:
        kind = Encryption::Aes256;
        break;
    default:
        // Never "no encryption": the caller asked for protection of a kind
        // this library does not know.
        return fail(kErrUnsupportedCrypt, "This kind of encryption is not supported",
                    "encryptFlag " + std::to_string(r.encryptFlag));
    }
    // An encrypting call without a password would write the files in the
    // clear, or under a password nobody typed.
    if (!filled(m_block.lpszEncryptCode))
        return fail(kErrNeedPassword, "Encryption asked for without a password");
    const std::string password = m_block.lpszEncryptCode;
    // Other tools on Linux take the password's UTF-8 bytes; bytes that are
    // no UTF-8 would open under no password anyone can type elsewhere.
    if (!kavo::zip::isValidUtf8(password))
        return fail(kErrBadPassword, "The password is not valid UTF-8 text");
    // The password is stored as the caller's exact bytes, once they are known to be valid UTF-8.
    r.encryption = {kind, password};
    return kOk;
}

bool ZipSession::major(const std::string &item, int percent)
{
    // Cancellation is sticky: once a callback asks to stop, every later call returns true, even
    // with no callback or a zero answer.
    auto fn = reinterpret_cast<StatusCallbackFn>(m_block.majorCallback);
    if (fn && fn(item.c_str(), percent, m_block.majorUserData))
        m_cancelled = true;
    return m_cancelled;
}

bool ZipSession::minor(const std::string &item, int percent)
{
    auto fn = reinterpret_cast<StatusCallbackFn>(m_block.minorCallback);
    // The minor callback is always called, but its answer counts only when the request allows
    // minor cancel.
    if (fn && fn(item.c_str(), percent, m_block.minorUserData) && m_request.minorCancel)
        m_cancelled = true;
    return m_cancelled;
}

int32_t ZipSession::ask(uint32_t msgId, uint32_t mbType, int32_t p1, int32_t p2, const std::string &text1,
                        const std::string &text2)
{
    auto fn = reinterpret_cast<MessageCallbackFn>(m_block.messageCallback);
    // With no message callback, every question gets kAnswerNone, so callers must treat that as the
    // default answer.
    if (!fn)
        return kAnswerNone;
    return fn(msgId, mbType, p1, p2, text1.c_str(), text2.c_str(), m_block.messageUserData);
}

void ZipSession::notice(const std::string &text, const std::string &path)
{
    // Notices honour QuietFlag, but errors sent through fail do not.
    if (!m_request.quiet)
        ask(kMsgNotice, kMbOk | kMbIconAsterisk, 0, 0, text, path);
}

int32_t ZipSession::fail(int32_t code, const std::string &text, const std::string &path)
{
    ask(kMsgError, kMbOk | kMbIconHand, code, 0, text, path);
    return code;
}

void ZipSession::end(int32_t result)
{
    // A cancel is reported as kEndCancelledZip instead of kErrCancelled. The member count stays 0
    // unless setMembersChanged was called for a written archive.
    ask(kMsgEnd, kMbOk, result == kErrCancelled ? kEndCancelledZip : result, int32_t(m_membersChanged));
}

} // namespace kavo::zipwrite
