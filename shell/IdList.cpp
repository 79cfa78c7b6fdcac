/*
 * Forwards id list sizing, allocation, freeing, joining and copying to the shellns helpers.
 */
#include "shell/IdList.h"

#include "platform/shellns/Malloc.h"

namespace kavo::shell {

size_t IdListSize(ConstIdList list) { return shellns::ListSize(list); }

IdList AllocIdList(size_t size) { return static_cast<IdList>(shellns::ShellAlloc(size)); }

void FreeIdList(IdList list) { shellns::ShellFree(list); }

IdList ConcatIdLists(ConstIdList first, ConstIdList second) { return shellns::AppendLists(first, second); }

ConstIdList NextItemId(ConstIdList list)
{
    // An id's count includes its own two bytes, so a count of 14 puts the next id 14 bytes on.
    uint16_t cb = shellns::ItemSize(list);
    return cb ? list + cb : nullptr;
}

IdList CopyFirstItemId(ConstIdList list) { return shellns::CopyFirst(list); }

} // namespace kavo::shell
