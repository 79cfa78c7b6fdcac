#pragma once
// The three actions of kvzip: delete (2), update (3) and add (4).

#include "zipcore/write/ZipSession.h"

namespace kavo::zipwrite {

int32_t runDelete(ZipSession &session);
int32_t runUpdate(ZipSession &session);
int32_t runAdd(ZipSession &session);

} // namespace kavo::zipwrite
