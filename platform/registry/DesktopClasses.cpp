#include "platform/registry/DesktopClasses.h"

#include "platform/registry/DesktopEntry.h"
#include "platform/registry/RegTree.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace kavo::reg {
namespace {

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using AppPtr = std::unique_ptr<GDesktopAppInfo, Unref>;

// Where in the classes root a key path points.
enum class Kind { None, Root, Extension, Class, Icon, Shell, Open, Command };

struct ClassKey {
    Kind kind = Kind::None;
    std::string name;  // the extension with its dot, or the class
};

ClassKey Parse(const KeyPath &path)
{
    if (path.empty())
        return {Kind::Root, {}};
    const std::string &first = path[0];
    if (first[0] == '.')
        return path.size() == 1 ? ClassKey{Kind::Extension, first} : ClassKey{};
    static const struct {
        std::vector<std::string_view> below;
        Kind kind;
    } shapes[] = {{{}, Kind::Class},
                  {{"DefaultIcon"}, Kind::Icon},
                  {{"shell"}, Kind::Shell},
                  {{"shell", "open"}, Kind::Open},
                  {{"shell", "open", "command"}, Kind::Command}};
    for (const auto &shape : shapes) {
        if (path.size() != shape.below.size() + 1)
            continue;
        if (std::equal(shape.below.begin(), shape.below.end(), path.begin() + 1,
                       [](std::string_view a, const std::string &b) { return SameName(a, b); }))
            return {shape.kind, first};
    }
    return {};
}

// The MIME type of files ending in `extension`, or "" when the database does
// not know it.
std::string ContentTypeOfExtension(const std::string &extension)
{
    if (extension.size() < 2 || extension.find('/') != std::string::npos)
        return std::string();
    // GLib sets its MIME folders up on the first type call and again, leaking
    // the first set, when they are asked for later: ask first.
    static std::once_flag mimeFolders;
    std::call_once(mimeFolders, [] { g_content_type_get_mime_dirs(); });
    gchar *type = g_content_type_guess(("file" + extension).c_str(), nullptr, 0, nullptr);
    std::string result = type && !g_content_type_is_unknown(type) ? type : "";
    g_free(type);
    return result;
}

std::optional<std::string> DefaultAppId(const std::string &contentType)
{
    GAppInfo *app = g_app_info_get_default_for_type(contentType.c_str(), FALSE);
    if (!app)
        return std::nullopt;
    const char *id = g_app_info_get_id(app);
    std::optional<std::string> result = id ? std::optional<std::string>(id) : std::nullopt;
    g_object_unref(app);
    return result;
}

// The desktop ids a class name may stand for: as written, then in lower case
// (registry names ignore case, desktop ids do not).
std::vector<std::string> DesktopIds(const std::string &className)
{
    std::string id = className;
    if (id.size() < 8 || id.compare(id.size() - 8, 8, ".desktop") != 0)
        id += ".desktop";
    gchar *lower = g_ascii_strdown(id.c_str(), -1);
    std::vector<std::string> ids{id};
    if (id != lower)
        ids.emplace_back(lower);
    g_free(lower);
    return ids;
}

// The application GIO's index knows under the class's desktop id.
AppPtr FindIndexedApp(const std::string &className)
{
    for (const std::string &id : DesktopIds(className))
        if (GDesktopAppInfo *app = g_desktop_app_info_new(id.c_str()))
            return AppPtr(app);
    return nullptr;
}

// The class as it reads now. The user's own file is the one the desktop
// picks, and it is read from disk: GIO's index learns of a file just
// rewritten only a moment later.
AppPtr FindApp(const std::string &className)
{
    for (const std::string &id : DesktopIds(className)) {
        const std::string path = desktop::UserEntryPath(id);
        if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS))
            if (GDesktopAppInfo *app = g_desktop_app_info_new_from_filename(path.c_str()))
                return AppPtr(app);
    }
    return FindIndexedApp(className);
}

// Where a class is written: the desktop id of the user's own file (an
// existing one, else a new one in lower case) and, for an application
// installed in a system folder, that file, which the user's copy starts from
// and then overrides, as a per-user class overrides the machine's.
struct EntryTarget {
    std::string id;
    std::string installed;
};

EntryTarget TargetForWriting(const std::string &className)
{
    const std::vector<std::string> ids = DesktopIds(className);
    for (const std::string &candidate : ids)
        if (g_file_test(desktop::UserEntryPath(candidate).c_str(), G_FILE_TEST_EXISTS))
            return {candidate, {}};
    if (const AppPtr app = FindIndexedApp(className)) {
        const char *id = g_app_info_get_id(G_APP_INFO(app.get()));
        const char *file = g_desktop_app_info_get_filename(app.get());
        if (id && file)
            return {id, file};
    }
    return {ids.back(), {}};
}

// GIO learns of a new desktop file from a file monitor a moment after it is
// written; waiting for that (a bounded while) lets what was just written read
// back at once.
void WaitUntilKnown(const std::string &id)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + seconds(2);
    while (steady_clock::now() < deadline) {
        if (AppPtr(g_desktop_app_info_new(id.c_str())))
            return;
        std::this_thread::sleep_for(milliseconds(2));
    }
}

LONG SetDefault(GDesktopAppInfo *app, const std::string &contentType)
{
    GError *error = nullptr;
    if (g_app_info_set_as_default_for_type(G_APP_INFO(app), contentType.c_str(), &error))
        return ERROR_SUCCESS;
    g_error_free(error);
    return ERROR_CANTWRITE;
}

std::vector<std::string> InstalledIds()
{
    std::vector<std::string> ids;
    GList *all = g_app_info_get_all();
    for (GList *item = all; item; item = item->next)
        if (const char *id = g_app_info_get_id(G_APP_INFO(item->data)))
            ids.emplace_back(id);
    g_list_free_full(all, g_object_unref);
    std::sort(ids.begin(), ids.end(), [](const std::string &a, const std::string &b) {
        return FoldName(a) < FoldName(b);
    });
    return ids;
}

std::optional<std::string> Text(const char *text)
{
    return text && *text ? std::optional<std::string>(text) : std::nullopt;
}

// What one key holds: whether it exists, its default value, its sub-keys.
struct KeyView {
    bool exists = false;
    std::optional<std::string> value;
    std::vector<std::string> subKeys;
};

// Listing the root asks for every installed application: only done when wanted.
KeyView Look(const ClassKey &key, bool listRoot = false)
{
    KeyView view;
    switch (key.kind) {
    case Kind::None:
        return view;
    case Kind::Root:
        view.exists = true;
        if (listRoot)
            view.subKeys = InstalledIds();
        return view;
    case Kind::Extension: {
        const std::string type = ContentTypeOfExtension(key.name);
        view.exists = !type.empty();
        if (view.exists)
            view.value = DefaultAppId(type);
        return view;
    }
    default:
        break;
    }
    const AppPtr app = FindApp(key.name);
    if (!app)
        return view;
    view.exists = true;
    switch (key.kind) {
    case Kind::Class:
        view.value = Text(g_app_info_get_name(G_APP_INFO(app.get())));
        view.subKeys = {"DefaultIcon", "shell"};
        break;
    case Kind::Icon: {
        gchar *icon = g_desktop_app_info_get_string(app.get(), G_KEY_FILE_DESKTOP_KEY_ICON);
        view.value = Text(icon);
        g_free(icon);
        break;
    }
    case Kind::Shell:
        view.subKeys = {"open"};
        break;
    case Kind::Open:
        view.subKeys = {"command"};
        break;
    case Kind::Command:
        view.value = Text(g_app_info_get_commandline(G_APP_INFO(app.get())));
        break;
    default:
        break;
    }
    return view;
}

std::vector<BYTE> TextData(const std::string &text)
{
    std::vector<BYTE> data(text.begin(), text.end());
    data.push_back(0);
    return data;
}

std::string TextOf(const ValueEntry &value)
{
    std::string text(value.data.begin(), value.data.end());
    text.resize(std::find(text.begin(), text.end(), '\0') - text.begin());
    return text;
}

bool IsClassKey(Kind kind)
{
    return kind == Kind::Class || kind == Kind::Icon || kind == Kind::Shell || kind == Kind::Open ||
           kind == Kind::Command;
}

}  // namespace

LONG DesktopClassesProvider::KeyExists(const KeyPath &path)
{
    return Look(Parse(path)).exists ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

// Nothing is stored for a key alone: a class key that could be written is
// "created" and comes to exist once a value makes its application.
LONG DesktopClassesProvider::CreateKey(const KeyPath &path, bool *created)
{
    const ClassKey key = Parse(path);
    const bool exists = Look(key).exists;
    if (created)
        *created = !exists;
    if (exists)
        return ERROR_SUCCESS;
    return IsClassKey(key.kind) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG DesktopClassesProvider::DeleteKey(const KeyPath &path, bool)
{
    return Look(Parse(path)).exists ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
}

LONG DesktopClassesProvider::ClearKey(const KeyPath &path)
{
    return Look(Parse(path)).exists ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
}

LONG DesktopClassesProvider::QueryValue(const KeyPath &path, std::string_view name, DWORD *type,
                                        std::vector<BYTE> *data)
{
    const KeyView view = Look(Parse(path));
    if (!view.exists)
        return ERROR_KEY_DELETED;
    if (!name.empty() || !view.value)
        return ERROR_FILE_NOT_FOUND;
    if (type)
        *type = REG_SZ;
    if (data)
        *data = TextData(*view.value);
    return ERROR_SUCCESS;
}

LONG DesktopClassesProvider::SetValues(const KeyPath &path, const std::vector<ValueEntry> &values,
                                       const std::vector<std::string> &remove)
{
    if (!remove.empty())
        return ERROR_ACCESS_DENIED;
    for (const ValueEntry &value : values)
        if (!value.name.empty() || (value.type != REG_SZ && value.type != REG_EXPAND_SZ))
            return ERROR_ACCESS_DENIED;
    const ClassKey key = Parse(path);
    std::lock_guard lock(m_mutex);
    for (const ValueEntry &value : values) {
        const std::string text = TextOf(value);
        LONG rc = ERROR_ACCESS_DENIED;
        switch (key.kind) {
        case Kind::Extension: {
            const std::string type = ContentTypeOfExtension(key.name);
            rc = type.empty() ? ERROR_KEY_DELETED : MakeDefault(text, type);
            break;
        }
        case Kind::Class:
            rc = WriteEntryKey(key.name, G_KEY_FILE_DESKTOP_KEY_NAME, text);
            break;
        case Kind::Icon:
            rc = WriteEntryKey(key.name, G_KEY_FILE_DESKTOP_KEY_ICON, text);
            break;
        case Kind::Command: {
            const std::string exec = desktop::ExecLine(text);
            rc = exec.empty() ? ERROR_INVALID_PARAMETER : WriteEntryKey(key.name, G_KEY_FILE_DESKTOP_KEY_EXEC, exec);
            break;
        }
        default:
            break;
        }
        if (rc != ERROR_SUCCESS)
            return rc;
    }
    return ERROR_SUCCESS;
}

LONG DesktopClassesProvider::MakeDefault(const std::string &className, const std::string &contentType)
{
    if (className.empty())
        return ERROR_INVALID_PARAMETER;
    // By desktop id: the default is recorded under the id.
    if (const AppPtr app = FindIndexedApp(className))
        return SetDefault(app.get(), contentType);
    m_pendingDefaults[TargetForWriting(className).id].insert(contentType);
    return ERROR_SUCCESS;
}

LONG DesktopClassesProvider::WriteEntryKey(const std::string &className, const char *key, const std::string &text)
{
    const EntryTarget target = TargetForWriting(className);
    const std::string &id = target.id;
    const bool givesCommand = std::string_view(key) == G_KEY_FILE_DESKTOP_KEY_EXEC;
    const auto pending = m_pendingDefaults.find(id);
    const std::set<std::string> types =
        givesCommand && pending != m_pendingDefaults.end() ? pending->second : std::set<std::string>();
    if (!desktop::UpdateUserEntry(id, className, key, text, types, target.installed))
        return ERROR_CANTWRITE;
    if (!givesCommand)
        return ERROR_SUCCESS;
    // The cache only speeds up the desktop's lookups; GIO reads the file
    // itself, so a failed refresh leaves the association working.
    desktop::RefreshUserDatabase();
    WaitUntilKnown(id);
    if (types.empty())
        return ERROR_SUCCESS;
    const AppPtr app(g_desktop_app_info_new_from_filename(desktop::UserEntryPath(id).c_str()));
    if (!app)
        return ERROR_CANTWRITE;
    for (const std::string &type : types)
        if (const LONG rc = SetDefault(app.get(), type))
            return rc;
    m_pendingDefaults.erase(id);
    return ERROR_SUCCESS;
}

LONG DesktopClassesProvider::EnumKey(const KeyPath &path, DWORD index, std::string *name)
{
    const KeyView view = Look(Parse(path), true);
    if (!view.exists)
        return ERROR_KEY_DELETED;
    if (index >= view.subKeys.size())
        return ERROR_NO_MORE_ITEMS;
    if (name)
        *name = view.subKeys[index];
    return ERROR_SUCCESS;
}

LONG DesktopClassesProvider::EnumValue(const KeyPath &path, DWORD index, ValueEntry *value)
{
    const KeyView view = Look(Parse(path));
    if (!view.exists)
        return ERROR_KEY_DELETED;
    if (index > 0 || !view.value)
        return ERROR_NO_MORE_ITEMS;
    if (value)
        *value = ValueEntry{std::string(), REG_SZ, TextData(*view.value)};
    return ERROR_SUCCESS;
}

LONG DesktopClassesProvider::QueryInfo(const KeyPath &path, DWORD *subKeys, DWORD *values)
{
    const KeyView view = Look(Parse(path), true);
    if (!view.exists)
        return ERROR_KEY_DELETED;
    if (subKeys)
        *subKeys = static_cast<DWORD>(view.subKeys.size());
    if (values)
        *values = view.value ? 1 : 0;
    return ERROR_SUCCESS;
}

}  // namespace kavo::reg
