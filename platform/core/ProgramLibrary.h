#pragma once
// Loading one of the program's own libraries at run time: from `folder` (the
// program's folder) first, as the build keeps them, then from lib/kavo32
// beside it, as the installed layout does, then through the system's library
// path. The installed place is tried by name, not left to the program's run
// path: a dlopen intercepted by a sanitizer's runtime searches that runtime's
// run path instead.
#include <string>

namespace kavo::platform {

// The dlopen handle, or null when neither place has the library.
void *OpenProgramLibrary(const std::string &fileName, std::string folder);

} // namespace kavo::platform
