/*
 * Holds at most one handle from the platform library opener: Load closes any earlier handle and
 * opens the file with the folder set by SetSearchFolder, or the program folder while that is
 * empty. Entry and Free act only on an open handle.
 */
#include "engine/EngineLibrary.h"

#include "platform/core/PathUtil.h"
#include "platform/core/ProgramLibrary.h"

#include <dlfcn.h>

namespace {
std::string g_searchFolder;
}

std::string TEngineLibrary::ProgramFolder() { return kavo::platform::ProgramFolder(); }

void TEngineLibrary::SetSearchFolder(const std::string &folder) { g_searchFolder = folder; }

bool TEngineLibrary::Load(const std::string &fileName)
{
    // Freeing first means a failed Load leaves the object unloaded, never holding the old library.
    Free();
    m_handle = kavo::platform::OpenProgramLibrary(fileName, g_searchFolder.empty() ? ProgramFolder() : g_searchFolder);
    return m_handle != nullptr;
}

void *TEngineLibrary::Entry(const char *name) const { return m_handle ? dlsym(m_handle, name) : nullptr; }

void TEngineLibrary::Free()
{
    if (m_handle)
        dlclose(m_handle);
    m_handle = nullptr;
}
