#pragma once
// Item id list operations: lists are sequences of ids, each a 16-bit
// little-endian byte count that counts itself followed by the owning folder's
// bytes, ended by a count of 0.  Lists are allocated with the namespace's task
// allocator and freed with FreeIdList.

#include "platform/shellns/ItemId.h"

#include <cstddef>

namespace kavo::shell {

using kavo::shellns::ConstIdList;
using kavo::shellns::IdList;

// Total bytes including the 2-byte terminator; 0 for a missing list.
size_t IdListSize(ConstIdList list);
// `size` zero-filled bytes; nullptr when the allocator fails.
IdList AllocIdList(size_t size);
void FreeIdList(IdList list);
// The first list without its terminator, then all of the second.  A missing
// first list gives a copy of the second.
IdList ConcatIdLists(ConstIdList first, ConstIdList second);
// The list after the first id; nullptr when the first count is 0.
ConstIdList NextItemId(ConstIdList list);
// A single-id list holding a copy of the first id.
IdList CopyFirstItemId(ConstIdList list);

} // namespace kavo::shell
