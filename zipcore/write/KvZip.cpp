// The entry of libkvzip32.so.
#include "engine/EngineContract.h"
#include "zipcore/write/WriteErrors.h"
#include "zipcore/write/ZipActions.h"
#include "zipcore/write/ZipSession.h"

#include <new>

using namespace kavo::engine;
using namespace kavo::zipwrite;

namespace {

int32_t runAction(ZipSession &session)
{
    // A decode failure is reported with the name of the option that could not be handled; a
    // checkEncryption code is returned as it is.
    if (int32_t rc = session.decode())
        return session.fail(rc, "This option is not supported", session.unsupportedName());
    if (int32_t rc = session.checkEncryption())
        return rc;
    switch (session.request().action) {
    case zaDelete:
        return runDelete(session);
    case zaUpdate:
        return runUpdate(session);
    case zaAdd:
        return runAdd(session);
    default:
        return session.fail(kErrBadAction, "This action is not supported");
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) int32_t kvzip(void *zipBlock)
{
    // A null or wrongly sized block is rejected before any session exists, so no session.end runs
    // for it.
    if (!zipBlock)
        return kErrBadBlock;
    const ZipBlock &block = *static_cast<const ZipBlock *>(zipBlock);
    if (block.structSize != kZipBlockSize)
        return kErrBadBlock;
    ZipSession session(block);
    int32_t rc;
    try {
        rc = runAction(session);
    } catch (const std::bad_alloc &) {
        rc = session.fail(kErrNoMemory, "Out of memory");
    } catch (...) {
        rc = session.fail(kErrInternal, "Internal error");
    }
    // Reached on every path once the session exists, including an exception turned into a code.
    session.end(rc);
    return rc;
}
