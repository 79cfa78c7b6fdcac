#pragma once
// Loading one of the program's own libraries at run time: from `folder` (the
// program's folder) first, then through the run path and the system's
// library path, as the installed layout keeps them in lib/kavo32.
#include <string>

namespace kavo::platform {

// The dlopen handle, or null when neither place has the library.
void *OpenProgramLibrary(const std::string &fileName, std::string folder);

} // namespace kavo::platform
