#pragma once
// The registry, on Linux: the calls the program uses (open or create a
// key, query and set a value, delete a key or value, enumerate), with the Win32
// names, types and error numbers, over a store of our own (DESIGN.md section 3).
//
// Each predefined root is backed by a Provider. By default:
//   HKEY_CURRENT_USER   $XDG_CONFIG_HOME/kavo32/user.reg      (read and write)
//   HKEY_CLASSES_ROOT   the desktop's file associations       (DesktopClasses.h)
//   HKEY_LOCAL_MACHINE  /etc/kavo32/system.reg                (read only: writes fail with 5)
//   HKEY_USERS, HKEY_CURRENT_CONFIG, HKEY_DYN_DATA            empty, read only
// A root can be given another provider (SetRootProvider), e.g. a test's own file.
//
// Key paths use backslashes; empty components are ignored, so a leading,
// trailing or doubled backslash addresses the same key as without it. Key and
// value names compare without case and keep the case they were created with.
// Texts are UTF-8. No Qt (GIO for the classes root); safe to call from several threads.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kavo::reg {

using LONG = int32_t;
using DWORD = uint32_t;
using BYTE = uint8_t;
using HKEY = uintptr_t;

// Predefined roots (the Win32 numbers).
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u;
inline constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;
inline constexpr HKEY HKEY_DYN_DATA = 0x80000006u;

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

// Results: the Windows error numbers.
inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;    // key or value does not exist
inline constexpr LONG ERROR_PATH_NOT_FOUND = 3;    // the store's folder cannot be reached
inline constexpr LONG ERROR_ACCESS_DENIED = 5;     // read-only root, key opened without the right
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_OUTOFMEMORY = 14;
inline constexpr LONG ERROR_DISK_FULL = 112;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;  // name with control characters, bad arguments
inline constexpr LONG ERROR_MORE_DATA = 234;       // buffer too small; the size needed is returned
inline constexpr LONG ERROR_NO_MORE_ITEMS = 259;   // enumeration past the end
inline constexpr LONG ERROR_CANTREAD = 1012;       // store could not be read (and was not set aside)
inline constexpr LONG ERROR_CANTWRITE = 1013;      // store could not be written
inline constexpr LONG ERROR_KEY_DELETED = 1018;    // the open key has been deleted meanwhile

// Access rights.
inline constexpr DWORD KEY_QUERY_VALUE = 0x0001;
inline constexpr DWORD KEY_SET_VALUE = 0x0002;
inline constexpr DWORD KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr DWORD KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr DWORD KEY_NOTIFY = 0x0010;
inline constexpr DWORD KEY_CREATE_LINK = 0x0020;
inline constexpr DWORD KEY_READ = 0x20019;
inline constexpr DWORD KEY_WRITE = 0x20006;
inline constexpr DWORD KEY_ALL_ACCESS = 0xF003F;

// Dispositions of RegCreateKeyEx.
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Opens an existing key below `key` (a root or an open key). An empty subKey
// opens `key` itself again. 2 when it does not exist; 5 when write rights are
// asked of a read-only root.
LONG RegOpenKeyEx(HKEY key, std::string_view subKey, DWORD samDesired, HKEY *result);

// Opens the key, creating it and its missing parents first.
LONG RegCreateKeyEx(HKEY key, std::string_view subKey, DWORD samDesired, HKEY *result,
                    DWORD *disposition = nullptr);

// Closes a key opened by the two calls above (closing a root is allowed).
LONG RegCloseKey(HKEY key);

// Win32 RegQueryValueEx: with data null, *cbData receives the size; with a buffer
// that is too small, ERROR_MORE_DATA and the size needed. type and cbData may be
// null when not wanted (cbData must be given with data). An empty name is the
// key's default value.
LONG RegQueryValueEx(HKEY key, std::string_view valueName, DWORD *type, BYTE *data, DWORD *cbData);

// The same, into a vector sized to fit.
LONG RegQueryValue(HKEY key, std::string_view valueName, DWORD *type, std::vector<BYTE> *data);

// Stores a value (replacing one of the same name, whatever its case). REG_SZ data
// should carry its terminating NUL, as in Win32.
LONG RegSetValueEx(HKEY key, std::string_view valueName, DWORD type, const BYTE *data, DWORD cbData);

struct ValueEntry {
    std::string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// Not in Win32: sets `values` and deletes `remove` (missing ones are ignored)
// in one step, so that a reader sees all of it or none of it.
LONG RegSetValues(HKEY key, const std::vector<ValueEntry> &values, const std::vector<std::string> &remove = {});

LONG RegDeleteValue(HKEY key, std::string_view valueName);

// Deletes a key that has no sub-keys (5 when it has some, as on Windows NT).
LONG RegDeleteKey(HKEY key, std::string_view subKey);

// Deletes a key with all its sub-keys. With an empty subKey, deletes the
// values and sub-keys of `key` but keeps `key` itself (as Win32 does).
LONG RegDeleteTree(HKEY key, std::string_view subKey);

// Enumeration by index: sub-keys in case-insensitive alphabetical order, values
// in the order they were first stored. ERROR_NO_MORE_ITEMS past the end.
LONG RegEnumKeyEx(HKEY key, DWORD index, std::string *name);
LONG RegEnumValue(HKEY key, DWORD index, ValueEntry *value);

LONG RegQueryInfoKey(HKEY key, DWORD *subKeys, DWORD *values);

// ---- providers -------------------------------------------------------------

using KeyPath = std::vector<std::string>;  // components below the root, none empty

// What backs one root. Paths are already split; every call stands alone (a
// provider keeps no open keys). Value calls on a key that does not exist
// return ERROR_KEY_DELETED; a missing value returns ERROR_FILE_NOT_FOUND.
class Provider {
public:
    virtual ~Provider() = default;
    virtual bool Writable() const = 0;
    virtual LONG KeyExists(const KeyPath &path) = 0;
    virtual LONG CreateKey(const KeyPath &path, bool *created) = 0;
    virtual LONG DeleteKey(const KeyPath &path, bool withSubKeys) = 0;
    virtual LONG ClearKey(const KeyPath &path) = 0;  // drop values and sub-keys, keep the key
    virtual LONG QueryValue(const KeyPath &path, std::string_view name, DWORD *type, std::vector<BYTE> *data) = 0;
    virtual LONG SetValues(const KeyPath &path, const std::vector<ValueEntry> &values,
                           const std::vector<std::string> &remove) = 0;
    virtual LONG EnumKey(const KeyPath &path, DWORD index, std::string *name) = 0;
    virtual LONG EnumValue(const KeyPath &path, DWORD index, ValueEntry *value) = 0;
    virtual LONG QueryInfo(const KeyPath &path, DWORD *subKeys, DWORD *values) = 0;
};

// Replaces the provider of a root (null restores the default one). Keys that
// are open stay bound to the provider they were opened with.
void SetRootProvider(HKEY root, std::shared_ptr<Provider> provider);
std::shared_ptr<Provider> RootProvider(HKEY root);

// The name a root has in the store's files and in messages ("HKEY_CURRENT_USER").
const char *RootName(HKEY root);

// The folder of the per-user files: $XDG_CONFIG_HOME/kavo32, with
// XDG_CONFIG_HOME defaulting to $HOME/.config (read anew on every call).
std::string UserStoreFolder();

// Splits a key path at backslashes, dropping empty components. Fails (false)
// on a component with control characters.
bool SplitKeyPath(std::string_view path, KeyPath *out);

}  // namespace kavo::reg
