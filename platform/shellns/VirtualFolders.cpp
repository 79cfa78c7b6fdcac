/*
 * Provides the namespace's virtual folders and its path and special-folder entry points. The root
 * folder holds Home, the Desktop folder, Computer and Trash as desktop item ids and binds them to
 * file-system, Computer or Trash folders. The Computer folder lists mounted volumes by mount
 * point, and the Trash folder lists the home Trash's files/ under their original names. Each
 * overrides FolderBase's protected per-item methods. Every id list built here comes from
 * ShellAlloc and is either handed to the caller or freed with ShellFree.
 */
#include "platform/shellns/FolderBase.h"
#include "platform/shellns/Malloc.h"

#include <glib.h>
#include <sys/stat.h>

#include <fstream>

namespace kavo::shellns {
namespace {

// A fixed list of ids handed out one by one.
class ListEnum final : public EnumIdList {
public:
    explicit ListEnum(std::vector<IdList> items) : m_items(std::move(items)) {}
    // Ids already returned by Next belong to the caller; only those never handed out are freed
    // here, so abandoning an enumeration early does not leak.
    ~ListEnum() override
    {
        for (size_t i = m_next; i < m_items.size(); ++i)
            ShellFree(m_items[i]);
    }
    // Hands out each id once, in order; past the end it stores nullptr and returns S_FALSE on
    // every further call.
    HRESULT Next(IdList *item) override
    {
        if (!item)
            return E_INVALIDARG;
        *item = m_next < m_items.size() ? m_items[m_next++] : nullptr;
        return *item ? S_OK : S_FALSE;
    }

private:
    std::vector<IdList> m_items;
    size_t m_next = 0;
};

// An absolute path as ids below Computer: the volume holding it, then each
// component below the volume's mount point.
HRESULT parseBelowComputer(const std::string &path, IdList *list)
{
    std::vector<std::string> components;
    // A relative path, or one that SplitPath refuses, is an invalid argument.
    if (path.empty() || path[0] != '/' || !SplitPath(path, &components))
        return E_INVALIDARG;
    // Picks the volume whose mount point is the longest leading run of the path's components. For
    // /media/usb/a, the mount point /media/usb (two components) beats a shorter one such as /.
    const Volume *best = nullptr;
    size_t bestDepth = 0;
    std::vector<Volume> volumes = ListVolumes();
    for (const Volume &volume : volumes) {
        std::vector<std::string> mount;
        SplitPath(volume.mountPoint, &mount);
        // Skips mount points deeper than the path and, once a match exists, any that are not
        // deeper than it. On a tie the earlier volume is kept.
        if (mount.size() > components.size() || (best && mount.size() <= bestDepth))
            continue;
        if (std::equal(mount.begin(), mount.end(), components.begin())) {
            best = &volume;
            bestDepth = mount.size();
        }
    }
    // best points into the local volumes vector, so it is used only while that vector lives. A
    // matching mount point that is no longer a directory is reported as path not found.
    if (!best || !IsDirectory(best->mountPoint))
        return E_PATH_NOT_FOUND;
    IdList parsed = MakeVolumeItem(best->mountPoint);
    if (!parsed)
        return E_OUTOFMEMORY;
    // bestDepth tells AppendEntries how many leading components the volume id already covers. On
    // failure the partial list is freed here.
    HRESULT hr = AppendEntries(best->mountPoint, components, bestDepth, &parsed);
    if (Failed(hr)) {
        ShellFree(parsed);
        return hr;
    }
    *list = parsed;
    return S_OK;
}

// Replaces *list with Computer's id followed by it. The input list is freed either way; on
// allocation failure *list becomes nullptr.
HRESULT prependComputer(IdList *list)
{
    IdList computer = MakeDesktopItem(ITEM_COMPUTER);
    IdList whole = computer ? AppendLists(computer, *list) : nullptr;
    ShellFree(computer);
    ShellFree(*list);
    *list = whole;
    return whole ? S_OK : E_OUTOFMEMORY;
}

// Each item is a volume id whose name is the volume's mount point.
class ComputerFolder final : public FolderBase {
public:
    HRESULT ParseDisplayName(const std::string &name, IdList *list, uint32_t *attributes) override
    {
        if (!list)
            return E_INVALIDARG;
        *list = nullptr;
        // Only absolute paths are accepted, and the result is relative to Computer, starting with
        // the volume id. A failed attribute lookup clears the mask instead of failing the parse.
        HRESULT hr = parseBelowComputer(name, list);
        if (Succeeded(hr) && attributes && Failed(GetAttributesOf(*list, attributes)))
            *attributes = 0;
        return hr;
    }

    HRESULT EnumObjects(uint32_t flags, EnumIdList **items) override
    {
        if (!items)
            return E_INVALIDARG;
        std::vector<IdList> ids;
        // Volumes count only as folders, so asking for non-folders alone yields an empty
        // enumeration. Volumes whose id cannot be allocated are left out.
        if (flags & SHCONTF_FOLDERS) {
            for (const Volume &volume : ListVolumes()) {
                if (IdList id = MakeVolumeItem(volume.mountPoint))
                    ids.push_back(id);
            }
        }
        *items = new ListEnum(std::move(ids));
        return S_OK;
    }

protected:
    HRESULT BindItem(const ItemView &item, ShellFolder **folder) override
    {
        if (item.kind != KIND_VOLUME)
            return E_INVALIDARG;
        std::string mountPoint(item.name);
        if (!IsDirectory(mountPoint))
            return E_PATH_NOT_FOUND;  // a volume that has gone away
        *folder = NewFileSystemFolder(mountPoint);
        return S_OK;
    }

    HRESULT ItemAttributes(const ItemView &item, uint32_t *attributes) override
    {
        if (item.kind != KIND_VOLUME)
            return E_INVALIDARG;
        *attributes = DirectoryAttributes(std::string(item.name));
        return S_OK;
    }

    HRESULT ItemName(const ItemView &item, uint32_t flags, std::string *name) override
    {
        if (item.kind != KIND_VOLUME)
            return E_INVALIDARG;
        std::string mountPoint(item.name);
        // The parsing name is the mount point itself; the display name comes from the current
        // volume list.
        if (flags & SHGDN_FORPARSING) {
            *name = mountPoint;
            return S_OK;
        }
        for (const Volume &volume : ListVolumes()) {
            if (volume.mountPoint == mountPoint) {
                *name = volume.name;
                return S_OK;
            }
        }
        *name = DisplayName(mountPoint);  // no longer mounted: shown by its path
        return S_OK;
    }

    HRESULT ItemTarget(const ItemView &item, Target *target) override
    {
        if (item.kind != KIND_VOLUME)
            return E_INVALIDARG;
        target->kind = Target::Volume;
        target->path = std::string(item.name);
        return S_OK;
    }
};

// Finds the last path component of the Path= line in the entry's .trashinfo, URI-unescaped. For
// example, Path=/home/u/My%20File.txt gives "My File.txt". The stored name is used when the info
// file is missing, has no usable Path= line, or the path ends in a slash.
std::string trashedOriginalName(const std::string &name)
{
    std::ifstream info(TrashDir() + "/info/" + name + ".trashinfo");
    std::string line;
    while (std::getline(info, line)) {
        if (line.rfind("Path=", 0) != 0)
            continue;
        char *path = g_uri_unescape_string(line.c_str() + 5, nullptr);
        std::string original = path ? path : "";
        g_free(path);
        size_t slash = original.rfind('/');
        if (slash != std::string::npos)
            original.erase(0, slash + 1);
        if (!original.empty())
            return original;
    }
    return name;
}

// The home Trash: what it holds, by the names the items had.  Its items are
// not file-system items: they cannot be browsed into and have no path.
class TrashFolder final : public FolderBase {
public:
    // Trash entries cannot be reached by path, so parsing is not offered.
    HRESULT ParseDisplayName(const std::string &, IdList *list, uint32_t *) override
    {
        if (list)
            *list = nullptr;
        return E_NOTIMPL;
    }

    HRESULT EnumObjects(uint32_t flags, EnumIdList **items) override
    {
        if (!items)
            return E_INVALIDARG;
        HRESULT hr = S_OK;
        *items = NewDirectoryEnum(TrashDir() + "/files", flags, KIND_TRASH_ENTRY, &hr);
        if (!*items && Failed(hr)) {
            *items = new ListEnum({});  // no Trash yet: an empty one
            hr = S_OK;
        }
        return hr;
    }

protected:
    HRESULT BindItem(const ItemView &, ShellFolder **) override { return E_NOTIMPL; }

    HRESULT ItemAttributes(const ItemView &item, uint32_t *attributes) override
    {
        if (item.kind != KIND_TRASH_ENTRY)
            return E_INVALIDARG;
        // Entries offer a property sheet but never rename, delete, copy or move flags; browsing
        // into them is refused by BindItem.
        uint32_t attrs = SFGAO_HASPROPSHEET;
        if (item.flags & ENTRY_DIR)
            attrs |= SFGAO_FOLDER;
        if (item.flags & ENTRY_HIDDEN)
            attrs |= SFGAO_GHOSTED;
        *attributes = attrs;
        return S_OK;
    }

    HRESULT ItemName(const ItemView &item, uint32_t, std::string *name) override
    {
        if (item.kind != KIND_TRASH_ENTRY)
            return E_INVALIDARG;
        *name = DisplayName(trashedOriginalName(std::string(item.name)));
        return S_OK;
    }

    HRESULT ItemTarget(const ItemView &item, Target *target) override
    {
        if (item.kind != KIND_TRASH_ENTRY)
            return E_INVALIDARG;
        target->kind = Target::TrashEntry;
        // The path is the stored copy under files/, and name is the stored name, not the original
        // one that ItemName shows.
        target->path = TrashDir() + "/files/" + std::string(item.name);
        target->flags = item.flags;
        target->name = std::string(item.name);
        return S_OK;
    }
};

// The root. Its items are desktop item ids told apart by item.which.
class DesktopFolder final : public FolderBase {
public:
    // The empty list names the desktop itself.
    HRESULT GetDisplayNameOf(ConstIdList relative, uint32_t flags, std::string *name) override
    {
        // Non-empty lists and a null out-pointer go to FolderBase's handling.
        if (!IsEmptyList(relative) || !name)
            return FolderBase::GetDisplayNameOf(relative, flags, name);
        *name = "Desktop";
        return S_OK;
    }

    HRESULT GetAttributesOf(ConstIdList relative, uint32_t *attributes) override
    {
        if (!IsEmptyList(relative) || !attributes)
            return FolderBase::GetAttributesOf(relative, attributes);
        *attributes &= SFGAO_FOLDER | SFGAO_FILESYSANCESTOR | SFGAO_HASSUBFOLDER;
        return S_OK;
    }

    HRESULT ParseDisplayName(const std::string &name, IdList *list, uint32_t *attributes) override
    {
        if (!list)
            return E_INVALIDARG;
        *list = nullptr;
        // Names are parsed as absolute paths into Computer-based lists, even ones inside Home.
        HRESULT hr = ParsePath(name, list);
        if (Succeeded(hr) && attributes && Failed(GetAttributesOf(*list, attributes)))
            *attributes = 0;
        return hr;
    }

    HRESULT EnumObjects(uint32_t flags, EnumIdList **items) override
    {
        if (!items)
            return E_INVALIDARG;
        std::vector<IdList> ids;
        if (flags & SHCONTF_FOLDERS) {
            // Home is listed only when it exists, and the Desktop folder only when DesktopDir
            // names one; Computer and Trash are always listed unless allocation fails.
            if (IsDirectory(HomeDir()))
                ids.push_back(MakeDesktopItem(ITEM_HOME));
            if (!DesktopDir().empty())
                ids.push_back(MakeDesktopItem(ITEM_DESKTOP_DIR));
            ids.push_back(MakeDesktopItem(ITEM_COMPUTER));
            ids.push_back(MakeDesktopItem(ITEM_TRASH));
        }
        // Drops ids whose allocation failed, so the enumeration never yields a null id before its
        // end.
        std::erase(ids, nullptr);
        *items = new ListEnum(std::move(ids));
        return S_OK;
    }

protected:
    HRESULT BindItem(const ItemView &item, ShellFolder **folder) override
    {
        if (item.kind != KIND_DESKTOP_ITEM)
            return E_INVALIDARG;
        // Any which other than Home, the Desktop folder and Computer binds to the Trash.
        switch (item.which) {
        case ITEM_HOME:
        case ITEM_DESKTOP_DIR: {
            // Both paths are re-read at bind time, so a folder removed since enumeration gives
            // path not found.
            std::string path = item.which == ITEM_HOME ? HomeDir() : DesktopDir();
            if (path.empty() || !IsDirectory(path))
                return E_PATH_NOT_FOUND;
            *folder = NewFileSystemFolder(path);
            return S_OK;
        }
        case ITEM_COMPUTER:
            *folder = NewComputerFolder();
            return S_OK;
        default:
            *folder = NewTrashFolder();
            return S_OK;
        }
    }

    HRESULT ItemAttributes(const ItemView &item, uint32_t *attributes) override
    {
        if (item.kind != KIND_DESKTOP_ITEM)
            return E_INVALIDARG;
        switch (item.which) {
        case ITEM_HOME:
            *attributes = DirectoryAttributes(HomeDir());
            break;
        case ITEM_DESKTOP_DIR:
            *attributes = DirectoryAttributes(DesktopDir());
            break;
        case ITEM_COMPUTER:
            *attributes = SFGAO_FOLDER | SFGAO_FILESYSANCESTOR | SFGAO_HASSUBFOLDER;
            break;
        default:
            *attributes = SFGAO_FOLDER | SFGAO_DROPTARGET | (TrashHasItems() ? SFGAO_HASSUBFOLDER : 0u);
            break;
        }
        return S_OK;
    }

    HRESULT ItemName(const ItemView &item, uint32_t flags, std::string *name) override
    {
        if (item.kind != KIND_DESKTOP_ITEM)
            return E_INVALIDARG;
        // The parsing names of Home and the Desktop folder are their paths. Computer and Trash
        // give the display name for both forms.
        bool parsing = flags & SHGDN_FORPARSING;
        switch (item.which) {
        case ITEM_HOME:
            *name = parsing ? HomeDir() : "Home";
            break;
        case ITEM_DESKTOP_DIR:
            *name = parsing ? DesktopDir() : "Desktop";
            break;
        case ITEM_COMPUTER:
            *name = "Computer";
            break;
        default:
            *name = "Trash";
            break;
        }
        return S_OK;
    }

    HRESULT ItemTarget(const ItemView &item, Target *target) override
    {
        // Rebuilds a one-id absolute list for the item and resolves it like any absolute list, so
        // the desktop's items and full lists resolve alike.
        IdList list = MakeDesktopItem(static_cast<DesktopItem>(item.which));
        bool ok = list && ResolveList(list, target);
        ShellFree(list);
        return ok ? S_OK : E_INVALIDARG;
    }
};

// The path must exist as a directory. It is named from the base item only when it lies strictly
// below basePath: base Home at /home/u with /home/u/Documents gives Home then Documents. A path
// equal to basePath or outside it gives Computer, the volume, then the components.
IdList dirItemList(DesktopItem base, const std::string &basePath, const std::string &path, HRESULT *hr)
{
    // A folder inside Home (or the Desktop folder) is named from there, else from Computer.
    std::vector<std::string> baseParts, parts;
    IdList list = nullptr;
    if (!IsDirectory(path)) {
        *hr = E_PATH_NOT_FOUND;
        return nullptr;
    }
    if (!basePath.empty() && SplitPath(basePath, &baseParts) && SplitPath(path, &parts) &&
        parts.size() > baseParts.size() && std::equal(baseParts.begin(), baseParts.end(), parts.begin())) {
        list = MakeDesktopItem(base);
        *hr = list ? AppendEntries(basePath, parts, baseParts.size(), &list) : E_OUTOFMEMORY;
    } else {
        *hr = ParsePath(path, &list);
    }
    // A partly built list is freed, so the caller gets either a whole list or nullptr with *hr
    // set.
    if (Failed(*hr)) {
        ShellFree(list);
        return nullptr;
    }
    return list;
}

// A user directory that is unset, or set to Home itself, comes back empty and is treated as
// absent.
std::string specialDir(GUserDirectory which)
{
    const char *dir = g_get_user_special_dir(which);
    std::string path = dir ? dir : "";
    return path == HomeDir() ? std::string() : path;
}

} // namespace

ShellFolder *NewDesktopFolder() { return new DesktopFolder; }
ShellFolder *NewComputerFolder() { return new ComputerFolder; }
ShellFolder *NewTrashFolder() { return new TrashFolder; }

HRESULT GetDesktopFolder(ShellFolder **folder)
{
    if (!folder)
        return E_INVALIDARG;
    *folder = NewDesktopFolder();
    return S_OK;
}

HRESULT ParsePath(const std::string &path, IdList *list)
{
    if (!list)
        return E_INVALIDARG;
    *list = nullptr;
    HRESULT hr = parseBelowComputer(path, list);
    return Succeeded(hr) ? prependComputer(list) : hr;
}

HRESULT GetSpecialFolderLocation(int csidl, IdList *list)
{
    if (!list)
        return E_INVALIDARG;
    *list = nullptr;
    HRESULT hr = S_OK;
    std::string userData = g_get_user_data_dir();
    switch (csidl) {
    case CSIDL_DESKTOP:
        *list = AppendLists(nullptr, nullptr);
        break;
    case CSIDL_BITBUCKET:
        *list = MakeDesktopItem(ITEM_TRASH);
        break;
    case CSIDL_DRIVES:
        *list = MakeDesktopItem(ITEM_COMPUTER);
        break;
    case CSIDL_DESKTOPDIRECTORY:
        if (DesktopDir().empty())
            return E_FAIL;
        *list = MakeDesktopItem(ITEM_DESKTOP_DIR);
        break;
    case CSIDL_PERSONAL: {
        std::string documents = specialDir(G_USER_DIRECTORY_DOCUMENTS);
        *list = documents.empty() ? nullptr : dirItemList(ITEM_HOME, HomeDir(), documents, &hr);
        break;
    }
    case CSIDL_TEMPLATES: {
        std::string templates = specialDir(G_USER_DIRECTORY_TEMPLATES);
        *list = templates.empty() ? nullptr : dirItemList(ITEM_HOME, HomeDir(), templates, &hr);
        break;
    }
    // Applications and autostart come from the XDG data and config directories, so they are named
    // from Home only when those lie below it.
    case CSIDL_PROGRAMS:
        *list = dirItemList(ITEM_HOME, HomeDir(), userData + "/applications", &hr);
        break;
    case CSIDL_STARTUP:
        *list = dirItemList(ITEM_HOME, HomeDir(), std::string(g_get_user_config_dir()) + "/autostart", &hr);
        break;
    // A system folder outside Home, so dirItemList names it from Computer.
    case CSIDL_FONTS:
        *list = dirItemList(ITEM_HOME, HomeDir(), "/usr/share/fonts", &hr);
        break;
    default:
        return E_FAIL;  // control panel, printers, network and the like: nothing here stands for them
    }
    // Failures that set no code, such as an absent user folder or a desktop item that could not be
    // allocated, become E_FAIL.
    if (!*list)
        return Failed(hr) ? hr : E_FAIL;
    return S_OK;
}

bool GetPathFromIdList(ConstIdList absolute, std::string *path)
{
    Target target;
    if (!ResolveList(absolute, &target))
        return false;
    // Only Home, the Desktop folder, volumes and file-system entries yield paths. The desktop,
    // Computer, Trash and Trash entries report false, even though a Trash entry's target carries a
    // path.
    switch (target.kind) {
    case Target::Home:
    case Target::DesktopDir:
    case Target::Volume:
    case Target::FsEntry:
        *path = target.path;
        // An empty target path also counts as no path.
        return !path->empty();
    default:
        return false;
    }
}

} // namespace kavo::shellns
