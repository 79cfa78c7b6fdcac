/*
 * Implements the registry calls on top of one Provider per root. A handle is a number mapped in
 * g_handles to an OpenKey holding the provider, the full path below the root and the rights asked
 * for at opening; the six roots are not in the map and resolve to their provider with an empty
 * path and all rights. Calls on a key resolve the handle under g_mutex, copy the OpenKey out, for
 * most calls check the rights and whether the provider is writable, then call the provider with
 * the lock released. Providers are made on first use and can be swapped; an open handle keeps its
 * own shared pointer to the provider it was opened with.
 */
#include "platform/registry/Registry.h"

#include "platform/registry/DesktopClasses.h"
#include "platform/registry/FileStore.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

namespace kavo::reg {
namespace {

// Asking for any of these on a read-only root makes open and create fail with ERROR_ACCESS_DENIED.
constexpr DWORD kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK;

struct OpenKey {
    std::shared_ptr<Provider> provider;
    KeyPath path;
    DWORD access = 0;
};

std::mutex g_mutex;
std::map<HKEY, OpenKey> g_handles;
// Handles are handed out from here upward, skipping roots, zero and any still in use.
HKEY g_nextHandle = 0x1000;
std::map<HKEY, std::shared_ptr<Provider>> g_providers;

bool IsRoot(HKEY key)
{
    switch (key) {
    case HKEY_CLASSES_ROOT:
    case HKEY_CURRENT_USER:
    case HKEY_LOCAL_MACHINE:
    case HKEY_USERS:
    case HKEY_CURRENT_CONFIG:
    case HKEY_DYN_DATA:
        return true;
    default:
        return false;
    }
}

std::string HomeFolder()
{
    if (const char *home = std::getenv("HOME"); home && *home)
        return home;
    // Used when HOME is unset or empty; a failed lookup, including a passwd entry too large for
    // buf, gives an empty folder.
    struct passwd pw, *found = nullptr;
    char buf[4096];
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return std::string();
}

// HKEY_CURRENT_USER is the writable file user.reg in UserStoreFolder(), whose path is worked out
// on each use, so a change of XDG_CONFIG_HOME or HOME takes effect; without a folder the path is
// empty. HKEY_LOCAL_MACHINE reads a fixed file and cannot be written; roots not listed get an
// EmptyProvider.
std::shared_ptr<Provider> DefaultProvider(HKEY root)
{
    auto userFile = [](const char *name) {
        return [name]() -> std::string {
            const std::string folder = UserStoreFolder();
            return folder.empty() ? std::string() : folder + "/" + name;
        };
    };
    switch (root) {
    case HKEY_CURRENT_USER:
        return std::make_shared<FileProvider>(RootName(root), userFile("user.reg"), true);
    case HKEY_CLASSES_ROOT:
        return std::make_shared<DesktopClassesProvider>();
    case HKEY_LOCAL_MACHINE:
        return std::make_shared<FileProvider>(RootName(root), [] { return std::string("/etc/kavo32/system.reg"); },
                                              false);
    default:
        return std::make_shared<EmptyProvider>();
    }
}

// The caller must hold g_mutex; the provider is made the first time its root is asked for and kept
// after that.
std::shared_ptr<Provider> ProviderLocked(HKEY root)
{
    auto &slot = g_providers[root];
    if (!slot)
        slot = DefaultProvider(root);
    return slot;
}

// The provider, path and rights behind a root or an open key.
LONG Resolve(HKEY key, OpenKey *out)
{
    // Only the table lookup is locked; the copy in *out keeps the provider alive after the lock is
    // released.
    std::lock_guard lock(g_mutex);
    if (IsRoot(key)) {
        out->provider = ProviderLocked(key);
        out->path.clear();
        out->access = KEY_ALL_ACCESS;
        return ERROR_SUCCESS;
    }
    auto it = g_handles.find(key);
    if (it == g_handles.end())
        return ERROR_INVALID_HANDLE;
    *out = it->second;
    return ERROR_SUCCESS;
}

// Appends the components of subKey to the base path; an empty subKey, or one of only backslashes,
// names the key itself.
LONG Below(HKEY key, std::string_view subKey, OpenKey *out)
{
    if (const LONG rc = Resolve(key, out))
        return rc;
    KeyPath sub;
    if (!SplitKeyPath(subKey, &sub))
        return ERROR_INVALID_PARAMETER;
    out->path.insert(out->path.end(), sub.begin(), sub.end());
    return ERROR_SUCCESS;
}

HKEY AddHandle(OpenKey key)
{
    std::lock_guard lock(g_mutex);
    // Zero is skipped because it is what *result holds after a failure, and roots because they
    // resolve without the table.
    while (g_handles.count(g_nextHandle) || IsRoot(g_nextHandle) || g_nextHandle == 0)
        ++g_nextHandle;
    const HKEY handle = g_nextHandle++;
    g_handles.emplace(handle, std::move(key));
    return handle;
}

}  // namespace

bool SplitKeyPath(std::string_view path, KeyPath *out)
{
    out->clear();
    size_t start = 0;
    // The <= lets the text after the last backslash, or the empty rest after a trailing one, go
    // through the same loop.
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start) {
            std::string_view component = path.substr(start, end - start);
            for (char c : component) {
                const auto b = static_cast<unsigned char>(c);
                if (b < 0x20 || b == 0x7F)
                    return false;
            }
            out->emplace_back(component);
        }
        start = end + 1;
    }
    return true;
}

std::string UserStoreFolder()
{
    const char *config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config && config[0] == '/')  // relative values are to be ignored (XDG base directory rules)
        base = config;
    else {
        const std::string home = HomeFolder();
        if (home.empty())
            return std::string();
        base = home + "/.config";
    }
    // Trailing slashes are trimmed but a lone "/" is kept: "/cfg//" gives /cfg/kavo32.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base + "/kavo32";
}

const char *RootName(HKEY root)
{
    switch (root) {
    case HKEY_CLASSES_ROOT:
        return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER:
        return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE:
        return "HKEY_LOCAL_MACHINE";
    case HKEY_USERS:
        return "HKEY_USERS";
    case HKEY_CURRENT_CONFIG:
        return "HKEY_CURRENT_CONFIG";
    case HKEY_DYN_DATA:
        return "HKEY_DYN_DATA";
    default:
        // Any other handle has no name.
        return "";
    }
}

void SetRootProvider(HKEY root, std::shared_ptr<Provider> provider)
{
    if (!IsRoot(root))
        return;
    std::lock_guard lock(g_mutex);
    // A null provider installs a fresh default; handles already open keep the provider they
    // resolved.
    g_providers[root] = provider ? std::move(provider) : DefaultProvider(root);
}

std::shared_ptr<Provider> RootProvider(HKEY root)
{
    if (!IsRoot(root))
        return nullptr;
    std::lock_guard lock(g_mutex);
    return ProviderLocked(root);
}

// Existence is checked before rights, so a missing key reports the provider's error even when
// write rights were asked on a read-only root. The handle gets samDesired as given, not limited by
// the rights of key.
LONG RegOpenKeyEx(HKEY key, std::string_view subKey, DWORD samDesired, HKEY *result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = 0;
    OpenKey target;
    if (const LONG rc = Below(key, subKey, &target))
        return rc;
    if (const LONG rc = target.provider->KeyExists(target.path))
        return rc;
    if ((samDesired & kWriteRights) && !target.provider->Writable())
        return ERROR_ACCESS_DENIED;
    target.access = samDesired;
    *result = AddHandle(std::move(target));
    return ERROR_SUCCESS;
}

LONG RegCreateKeyEx(HKEY key, std::string_view subKey, DWORD samDesired, HKEY *result, DWORD *disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = 0;
    OpenKey parent;
    if (const LONG rc = Resolve(key, &parent))
        return rc;
    OpenKey target;
    if (const LONG rc = Below(key, subKey, &target))
        return rc;
    // Any error from KeyExists counts as missing and leads to a create attempt.
    const bool exists = target.provider->KeyExists(target.path) == ERROR_SUCCESS;
    if ((samDesired & kWriteRights) && !target.provider->Writable())
        return ERROR_ACCESS_DENIED;
    bool created = false;
    if (!exists) {
        // Only a missing key needs KEY_CREATE_SUB_KEY on the handle passed in; roots always have
        // it.
        if (!(parent.access & KEY_CREATE_SUB_KEY) || !target.provider->Writable())
            return ERROR_ACCESS_DENIED;
        if (const LONG rc = target.provider->CreateKey(target.path, &created))
            return rc;
    }
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    target.access = samDesired;
    *result = AddHandle(std::move(target));
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    // Roots are never in the table, so closing one always succeeds; closing a handle twice gives
    // ERROR_INVALID_HANDLE.
    if (IsRoot(key))
        return ERROR_SUCCESS;
    std::lock_guard lock(g_mutex);
    return g_handles.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValue(HKEY key, std::string_view valueName, DWORD *type, std::vector<BYTE> *data)
{
    OpenKey k;
    if (const LONG rc = Resolve(key, &k))
        return rc;
    if (!(k.access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    return k.provider->QueryValue(k.path, valueName, type, data);
}

// With data null and cbData set, only the size is reported. When *cbData is too small it is set to
// the needed size and ERROR_MORE_DATA returned with nothing copied: a 4-byte value read into 2
// bytes sets *cbData to 4.
LONG RegQueryValueEx(HKEY key, std::string_view valueName, DWORD *type, BYTE *data, DWORD *cbData)
{
    if (data && !cbData)
        return ERROR_INVALID_PARAMETER;
    std::vector<BYTE> bytes;
    DWORD t = REG_NONE;
    if (const LONG rc = RegQueryValue(key, valueName, &t, &bytes))
        return rc;
    if (type)
        *type = t;
    if (cbData) {
        const DWORD size = static_cast<DWORD>(bytes.size());
        if (data) {
            if (*cbData < size) {
                *cbData = size;
                return ERROR_MORE_DATA;
            }
            if (size)
                std::memcpy(data, bytes.data(), size);
        }
        *cbData = size;
    }
    return ERROR_SUCCESS;
}

LONG RegSetValues(HKEY key, const std::vector<ValueEntry> &values, const std::vector<std::string> &remove)
{
    OpenKey k;
    if (const LONG rc = Resolve(key, &k))
        return rc;
    if (!(k.access & KEY_SET_VALUE) || !k.provider->Writable())
        return ERROR_ACCESS_DENIED;
    return k.provider->SetValues(k.path, values, remove);
}

LONG RegSetValueEx(HKEY key, std::string_view valueName, DWORD type, const BYTE *data, DWORD cbData)
{
    // Null data with cbData 0 stores a value with no bytes.
    if (!data && cbData)
        return ERROR_INVALID_PARAMETER;
    ValueEntry v;
    v.name = std::string(valueName);
    v.type = type;
    if (cbData)
        v.data.assign(data, data + cbData);
    return RegSetValues(key, {v});
}

LONG RegDeleteValue(HKEY key, std::string_view valueName)
{
    OpenKey k;
    if (const LONG rc = Resolve(key, &k))
        return rc;
    if (!(k.access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    // Reported as missing when it is; a read-only root refuses only a real deletion.
    const LONG rc = k.provider->QueryValue(k.path, valueName, nullptr, nullptr);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (!k.provider->Writable())
        return ERROR_ACCESS_DENIED;
    return k.provider->SetValues(k.path, {}, {std::string(valueName)});
}

LONG RegDeleteKey(HKEY key, std::string_view subKey)
{
    OpenKey target;
    if (const LONG rc = Below(key, subKey, &target))
        return rc;
    // Passes withSubKeys as false; an empty subKey gives the handle's own path.
    return target.provider->DeleteKey(target.path, false);
}

LONG RegDeleteTree(HKEY key, std::string_view subKey)
{
    OpenKey target;
    if (const LONG rc = Below(key, subKey, &target))
        return rc;
    KeyPath sub;
    // Split again only to tell whether subKey named anything; Below has already refused an invalid
    // one, so the result is not checked.
    SplitKeyPath(subKey, &sub);
    if (sub.empty())
        return target.provider->ClearKey(target.path);
    return target.provider->DeleteKey(target.path, true);
}

LONG RegEnumKeyEx(HKEY key, DWORD index, std::string *name)
{
    OpenKey k;
    if (const LONG rc = Resolve(key, &k))
        return rc;
    // Listing subkeys needs KEY_ENUMERATE_SUB_KEYS, while counting them through RegQueryInfoKey
    // needs only KEY_QUERY_VALUE.
    if (!(k.access & KEY_ENUMERATE_SUB_KEYS))
        return ERROR_ACCESS_DENIED;
    return k.provider->EnumKey(k.path, index, name);
}

LONG RegEnumValue(HKEY key, DWORD index, ValueEntry *value)
{
    OpenKey k;
    if (const LONG rc = Resolve(key, &k))
        return rc;
    if (!(k.access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    return k.provider->EnumValue(k.path, index, value);
}

LONG RegQueryInfoKey(HKEY key, DWORD *subKeys, DWORD *values)
{
    OpenKey k;
    if (const LONG rc = Resolve(key, &k))
        return rc;
    if (!(k.access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    return k.provider->QueryInfo(k.path, subKeys, values);
}

}  // namespace kavo::reg
