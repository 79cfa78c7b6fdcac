#include "engine/EngineLibrary.h"

#include <climits>
#include <dlfcn.h>
#include <unistd.h>

namespace {
std::string g_searchFolder;
}

std::string TEngineLibrary::ProgramFolder()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    std::string exe(path, static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

void TEngineLibrary::SetSearchFolder(const std::string &folder) { g_searchFolder = folder; }

bool TEngineLibrary::Load(const std::string &fileName)
{
    Free();
    std::string folder = g_searchFolder.empty() ? ProgramFolder() : g_searchFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    if (!folder.empty() && fileName.find('/') == std::string::npos)
        m_handle = dlopen((folder + fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        m_handle = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    return m_handle != nullptr;
}

void *TEngineLibrary::Entry(const char *name) const { return m_handle ? dlsym(m_handle, name) : nullptr; }

void TEngineLibrary::Free()
{
    if (m_handle)
        dlclose(m_handle);
    m_handle = nullptr;
}
