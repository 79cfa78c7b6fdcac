#pragma once
#include "zipcore/unzip/OpenArchive.h"
#include "zipcore/unzip/Session.h"

namespace kavo::unzip {

// Action 8: extracts (or tests) the members chosen by the member pattern,
// or the member at the block's index when the pattern is empty.
int32_t extractAction(Session &session, Archive &archive);

} // namespace kavo::unzip
