// The kvunzip entry of libkvunzip32.so (see KvUnzip.h).
#include "zipcore/NameCodec.h"
#include "zipcore/unzip/Extract.h"
#include "zipcore/unzip/ItemRecord.h"
#include "zipcore/unzip/KvUnzip.h"
#include "zipcore/unzip/OpenArchive.h"
#include "zipcore/unzip/Session.h"

#include <cstring>
#include <mutex>
#include <new>
#include <string>

using namespace kavo::engine;
using namespace kavo::unzip;

namespace {

// Every call holds this lock for its whole run, so the shared cursor and pending string are never
// touched by two calls at once; it is recursive so a callback that calls kvunzip again on the same
// thread does not deadlock.
std::recursive_mutex g_call;
// Shared by every archive and kept between calls: actions 3 and 9 replace it, and action 6 only
// reads it.
std::string g_pending; // the string action 6 hands out

int32_t withArchive(Session &s, std::shared_ptr<Archive> &a, bool recordOnly = false)
{
    return openArchive(s.block().lpszZipFile, s, a, recordOnly);
}

int32_t run(UnzipBlock &b)
{
    Session s(b);
    std::shared_ptr<Archive> a;
    int32_t err = kOk;
    switch (b.action) {
    case uaCount:
        if ((err = withArchive(s, a)) != kOk)
            return err;
        a->cursor = 0;
        // A directory with more than INT32_MAX members reports INT32_MAX, while uaNextItem still
        // walks the cursor over all of them.
        b.returnCount = static_cast<int32_t>(std::min<size_t>(a->dir->size(), INT32_MAX));
        return kOk;
    case uaNextItem:
        if (!b.lpItemInfo)
            return kErrBadBlock;
        if ((err = withArchive(s, a, true)) != kOk)
            return err;
        if (a->cursor >= a->dir->size())
            return kErrEndOfList;
        // The cursor lives in the cached Archive, so the post-increment carries the position over
        // to the next uaNextItem call on the same path.
        fillItemRecord(*a->dir, a->cursor++, *b.lpItemInfo);
        return kOk;
    case uaItemByIndex:
        if (!b.lpItemInfo)
            return kErrBadBlock;
        if ((err = withArchive(s, a, true)) != kOk)
            return err;
        // The sign is checked before the cast, because -1 cast to size_t would become a huge
        // value.
        if (b.index < 0 || static_cast<size_t>(b.index) >= a->dir->size())
            return kErrBadIndex;
        fillItemRecord(*a->dir, static_cast<size_t>(b.index), *b.lpItemInfo);
        return kOk;
    case uaComment: {
        if ((err = withArchive(s, a)) != kOk)
            return err;
        const std::string &raw = a->dir->end().comment;
        g_pending.clear();
        // A comment that is valid UTF-8 is kept as it is; any other comment is read as CP437 and
        // converted.
        if (kavo::zip::isValidUtf8(raw))
            g_pending = raw;
        else
            kavo::zip::appendCp437AsUtf8(raw, g_pending);
        b.returnCount = static_cast<int32_t>(g_pending.size());
        return kOk;
    }
    case uaRewind:
        if ((err = withArchive(s, a)) != kOk)
            return err;
        a->cursor = 0;
        return kOk;
    case uaForget:
        forgetArchive(b.lpszZipFile);
        return kOk;
    case uaReturnString: {
        if (!b.lpszReturnString)
            return kErrNoString;
        // A zero or negative returnCount copies nothing but still writes the terminator, so the
        // buffer needs returnCount + 1 bytes. Example: returnCount 5 with "kvunzip 1.00" pending
        // copies 5 bytes, writes NUL at offset 5 and leaves returnCount at 5.
        const size_t room = b.returnCount > 0 ? static_cast<size_t>(b.returnCount) : 0;
        const size_t n = std::min(room, g_pending.size());
        memcpy(b.lpszReturnString, g_pending.data(), n);
        b.lpszReturnString[n] = '\0';
        b.returnCount = static_cast<int32_t>(n);
        return kOk;
    }
    case uaExtract:
        // When the archive cannot be opened, the caller still gets message 13 and an
        // end-of-extraction message 11; a cancel is reported there as kEndCancelledUnzip rather
        // than as the raw code.
        if ((err = withArchive(s, a)) != kOk) {
            const char *zip = b.lpszZipFile ? b.lpszZipFile : "";
            s.error(err, std::string(errorText(err)) + ": " + zip, zip);
            s.notice(kMsgEnd, kMbOk | kMbIconAsterisk, err == kErrCancelled ? kEndCancelledUnzip : err, 0,
                     errorText(err), "");
            return err;
        }
        return extractAction(s, *a);
    case uaVersion:
        g_pending = "kvunzip 1.00";
        b.returnCount = 100;
        return kOk;
    default:
        return kErrBadAction;
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) int32_t kvunzip(void *unzipBlock)
{
    if (!unzipBlock)
        return kErrBadBlock;
    auto *b = static_cast<UnzipBlock *>(unzipBlock);
    // The size is checked before the lock is taken, so a wrong block is refused without waiting on
    // another call and without being written to.
    if (b->structSize != kUnzipBlockSize)
        return kErrBadBlock;
    std::lock_guard<std::recursive_mutex> lock(g_call);
    // No exception crosses the C entry: bad_alloc becomes kErrNoMemory and anything else becomes
    // kErrInternal.
    try {
        return run(*b);
    } catch (const std::bad_alloc &) {
        return kErrNoMemory;
    } catch (...) {
        return kErrInternal;
    }
}
