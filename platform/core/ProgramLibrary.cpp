/*
 * Tries the program's folder, then its KAVO_LIBS_FROM_BIN subfolder, then a bare dlopen through
 * the system search path, each with RTLD_NOW | RTLD_LOCAL.
 */
#include "platform/core/ProgramLibrary.h"

#include <dlfcn.h>

namespace kavo::platform {

void *OpenProgramLibrary(const std::string &fileName, std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    void *handle = nullptr;
    // A name containing '/' is already a path, so only the bare dlopen is tried.
    if (!folder.empty() && fileName.find('/') == std::string::npos) {
        handle = dlopen((folder + fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            handle = dlopen((folder + KAVO_LIBS_FROM_BIN "/" + fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (!handle)
        handle = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle;
}

} // namespace kavo::platform
