/*
 * Passes an action's questions, notices and progress to the caller's callbacks stored in the
 * UnzipBlock, and gives the English text of error codes. Errors go through notice, which drops
 * them under the quiet flag, and then through message. The progress calls major and minor set
 * m_cancelled, and nothing here clears it, so once set it stays set for the rest of the session.
 */
#include "zipcore/unzip/Session.h"

namespace kavo::unzip {

using namespace kavo::engine;

int32_t Session::message(uint32_t id, uint32_t mbType, int32_t p1, int32_t p2, const char *text1, const char *text2)
{
    // The block keeps the callback as an untyped pointer, so it is cast back to the message
    // signature before the call.
    auto fn = reinterpret_cast<MessageCallbackFn>(m_block.messageCallback);
    if (!fn)
        return 0;
    // A null text becomes "", so the callback always gets two valid C strings.
    return fn(id, mbType, p1, p2, text1 ? text1 : "", text2 ? text2 : "", m_block.messageUserData);
}

void Session::notice(uint32_t id, uint32_t mbType, int32_t p1, int32_t p2, const std::string &text1,
                     const std::string &text2)
{
    if (!quiet())
        message(id, mbType, p1, p2, text1.c_str(), text2.c_str());
}

void Session::error(int32_t code, const std::string &text, const std::string &name)
{
    notice(kMsgError, kMbOk | kMbIconHand, code, 0, text, name);
}

bool Session::major(const std::string &item, int percent)
{
    auto fn = reinterpret_cast<StatusCallbackFn>(m_block.majorCallback);
    // Any nonzero answer from the major callback cancels. Because m_cancelled is never reset here,
    // later calls return true even when the callback answers 0.
    if (fn && fn(item.c_str(), percent, m_block.majorUserData) != 0)
        m_cancelled = true;
    return m_cancelled;
}

bool Session::minor(const std::string &item, int percent)
{
    auto fn = reinterpret_cast<StatusCallbackFn>(m_block.minorCallback);
    // A nonzero answer from the minor callback cancels only when kUsoMinorCancel is set in
    // subOptions. Without that flag the answer is ignored.
    if (fn && fn(item.c_str(), percent, m_block.minorUserData) != 0 && (m_block.subOptions & kUsoMinorCancel))
        m_cancelled = true;
    return m_cancelled;
}

const char *errorText(int32_t code)
{
    switch (code) {
    case kOk: return "No error";
    case kErrBadBlock: return "Invalid control block";
    case kErrBadAction: return "Unsupported action";
    case kErrNoArchiveName: return "No ZIP file given";
    case kErrOpenArchive: return "Cannot open the ZIP file";
    case kErrNotZip: return "Not a ZIP file";
    case kErrBadCentralDir: return "The ZIP file is damaged (central directory)";
    case kErrBadIndex: return "No member with that index";
    case kErrEndOfList: return "No more members";
    case kErrUnsupportedMethod: return "Unsupported compression method";
    case kErrUnsupportedCrypt: return "Unsupported encryption";
    case kErrNeedPassword: return "A password is needed";
    case kErrBadPassword: return "Incorrect password";
    case kErrCrc: return "CRC error: the data is damaged";
    case kErrBadData: return "The compressed data is damaged";
    case kErrOverlap: return "Members overlap or lie outside the ZIP file";
    case kErrUnsafeName: return "Unsafe path refused";
    case kErrWrite: return "Cannot write the file";
    case kErrNoDestination: return "Cannot create the destination folder";
    case kErrNoMatch: return "No member matches";
    case kErrCancelled: return "Cancelled";
    case kErrDiskMissing: return "A disk of the set is missing";
    case kErrNoMemory: return "Out of memory";
    case kErrSkipped: return "Member skipped";
    case kErrSomeFailed: return "Some members failed";
    case kErrNoString: return "No string buffer";
    // Any code not listed above, including a new one added later, reads as "Internal error".
    default: return "Internal error";
    }
}

} // namespace kavo::unzip
