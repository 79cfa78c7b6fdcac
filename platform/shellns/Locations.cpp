/*
 * Maps ids to real places and reads the facts that ids carry. ResolveList walks an id list to a
 * Target kind and path, using HomeDir, DesktopDir and TrashDir for the desktop items. ListVolumes
 * lists the root and the displayable GIO mounts. ReadEntryFlags and ReadPathFlags take an entry's
 * flags byte from stat, and EntryAttributes and DirectoryAttributes turn flags or a path into
 * SFGAO bits. DisplayName makes names that are not UTF-8 printable.
 */
#include "platform/shellns/Locations.h"

#include "platform/shellns/ShellTypes.h"

#include <dirent.h>
#include <fcntl.h>
#include <gio/gio.h>
#include <gio/gunixmounts.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kavo::shellns {
namespace {

// Whether a directory holds a directory.  File systems that count
// subdirectories in the link count answer at once; the others are scanned.
bool hasSubdirectories(int dirFd, const char *name, const struct stat &st)
{
    // Each subdirectory adds a link through its "..", so more than 2 links means at least one
    // subdirectory and exactly 2 means none. Counts of 0 or 1 carry no information, and the
    // directory is then scanned.
    if (st.st_nlink > 2)
        return true;
    if (st.st_nlink == 2)
        return false;
    int fd = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    DIR *dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
    bool found = false;
    while (!found) {
        dirent *entry = readdir(dir);
        if (!entry)
            break;
        if (entry->d_type == DT_DIR)
            found = std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0;
        else if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat child;
            // fstatat follows links here, so a link to a directory counts as a subdirectory.
            found = fstatat(dirfd(dir), entry->d_name, &child, 0) == 0 && S_ISDIR(child.st_mode) &&
                    std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0;
        }
    }
    closedir(dir);
    return found;
}

std::string volumeName(GUnixMountEntry *mount, const std::string &mountPoint)
{
    // The root always gets a fixed name; other mounts use GIO's guess and fall back to the mount
    // point itself.
    if (mountPoint == "/")
        return "File System";
    char *guessed = g_unix_mount_guess_name(mount);
    std::string name = guessed ? guessed : mountPoint;
    g_free(guessed);
    return name;
}

std::vector<std::string> iconNamesOf(GIcon *icon)
{
    std::vector<std::string> names;
    if (icon && G_IS_THEMED_ICON(icon)) {
        for (const gchar *const *n = g_themed_icon_get_names(G_THEMED_ICON(icon)); n && *n; ++n)
            names.emplace_back(*n);
    }
    return names;
}

} // namespace

bool IsDirectory(const std::string &path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string HomeDir() { return g_get_home_dir(); }

std::string DesktopDir()
{
    const char *dir = g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP);
    std::string desktop = dir ? dir : HomeDir() + "/Desktop";
    // Trailing slashes are removed (a lone "/" is kept) so the comparison with the home directory
    // is not fooled by them.
    while (desktop.size() > 1 && desktop.back() == '/')
        desktop.pop_back();
    // A desktop folder that is the home directory itself, or that does not exist, is reported as
    // none.
    if (desktop == HomeDir() || !IsDirectory(desktop))
        return {};
    return desktop;
}

std::string TrashDir() { return std::string(g_get_user_data_dir()) + "/Trash"; }

bool TrashHasItems()
{
    // An unreadable or missing Trash/files counts as empty.
    DIR *dir = opendir((TrashDir() + "/files").c_str());
    if (!dir)
        return false;
    bool any = false;
    while (!any) {
        dirent *entry = readdir(dir);
        if (!entry)
            break;
        any = std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0;
    }
    closedir(dir);
    return any;
}

std::vector<Volume> ListVolumes()
{
    std::vector<Volume> volumes;
    // The root is always listed first, whatever the mount table says, and is read-only when the
    // process cannot write "/".
    Volume root;
    root.mountPoint = "/";
    root.name = "File System";
    root.iconNames = {"drive-harddisk", "drive-harddisk-system"};
    root.readOnly = access("/", W_OK) != 0;
    volumes.push_back(root);

    GList *mounts = g_unix_mounts_get(nullptr);
    for (GList *m = mounts; m; m = m->next) {
        auto *mount = static_cast<GUnixMountEntry *>(m->data);
        std::string point = g_unix_mount_get_mount_path(mount);
        // The root and the mounts that GIO would hide are skipped, and a mount point already
        // listed keeps its first entry.
        if (point == "/" || !g_unix_mount_guess_should_display(mount))
            continue;
        if (std::any_of(volumes.begin(), volumes.end(), [&](const Volume &v) { return v.mountPoint == point; }))
            continue;
        Volume volume;
        volume.mountPoint = point;
        volume.name = volumeName(mount, point);
        GIcon *icon = g_unix_mount_guess_icon(mount);
        volume.iconNames = iconNamesOf(icon);
        if (icon)
            g_object_unref(icon);
        // "drive-harddisk" is appended last as a fallback, so every volume has at least one icon
        // name.
        volume.iconNames.push_back("drive-harddisk");
        volume.readOnly = g_unix_mount_is_readonly(mount);
        volumes.push_back(std::move(volume));
    }
    g_list_free_full(mounts, reinterpret_cast<GDestroyNotify>(g_unix_mount_free));
    return volumes;
}

bool ReadEntryFlags(int dirFd, const char *name, bool parentWritable, uint8_t *flags)
{
    struct stat st;
    // lstat first, so that a link is seen as a link before it is followed.
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    uint8_t f = parentWritable ? ENTRY_PARENT_WRITABLE : 0;
    if (name[0] == '.')
        f |= ENTRY_HIDDEN;
    if (S_ISLNK(st.st_mode)) {
        f |= ENTRY_LINK;
        // When following the link fails, the entry is flagged as a broken link and no other bits
        // are set.
        if (fstatat(dirFd, name, &st, 0) != 0) {
            *flags = f | ENTRY_BROKEN;
            return true;
        }
    }
    // For a link these bits come from the target, since st now holds the followed stat.
    if (!(st.st_mode & S_IWUSR))
        f |= ENTRY_READONLY;
    if (S_ISDIR(st.st_mode)) {
        f |= ENTRY_DIR;
        if (hasSubdirectories(dirFd, name, st))
            f |= ENTRY_HAS_SUBDIRS;
    }
    *flags = f;
    return true;
}

bool ReadPathFlags(const std::string &path, uint8_t *flags)
{
    size_t slash = path.rfind('/');
    // The path needs a '/' and a non-empty last component: "/home/a/b.txt" gives parent "/home/a"
    // and name "b.txt", "/x" gives parent "/", while "/" alone, "dir/" or "name" give false.
    if (slash == std::string::npos || slash + 1 == path.size())
        return false;
    std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    int dirFd = open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return false;
    // Whether the entry can be renamed, moved or deleted is judged by write access to its parent
    // directory.
    bool ok = ReadEntryFlags(dirFd, path.c_str() + slash + 1, access(parent.c_str(), W_OK) == 0, flags);
    close(dirFd);
    return ok;
}

uint32_t EntryAttributes(uint8_t flags)
{
    uint32_t attrs = SFGAO_CANCOPY | SFGAO_CANLINK | SFGAO_HASPROPSHEET | SFGAO_FILESYSTEM;
    if (flags & ENTRY_PARENT_WRITABLE)
        attrs |= SFGAO_CANMOVE | SFGAO_CANRENAME | SFGAO_CANDELETE;
    // A directory is a drop target only when its own owner-write bit is set.
    if (flags & ENTRY_DIR) {
        attrs |= SFGAO_FOLDER | SFGAO_FILESYSANCESTOR;
        if (!(flags & ENTRY_READONLY))
            attrs |= SFGAO_DROPTARGET;
    }
    if (flags & ENTRY_HAS_SUBDIRS)
        attrs |= SFGAO_HASSUBFOLDER;
    if (flags & ENTRY_LINK)
        attrs |= SFGAO_LINK;
    if (flags & ENTRY_READONLY)
        attrs |= SFGAO_READONLY;
    if (flags & ENTRY_HIDDEN)
        attrs |= SFGAO_GHOSTED;
    return attrs;
}

uint32_t DirectoryAttributes(const std::string &path)
{
    uint32_t attrs = SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR | SFGAO_HASPROPSHEET |
                     SFGAO_CANCOPY | SFGAO_CANLINK;
    struct stat st;
    // When stat fails, only the base bits are returned, with neither drop-target nor read-only
    // set.
    if (stat(path.c_str(), &st) != 0)
        return attrs;
    if (hasSubdirectories(AT_FDCWD, path.c_str(), st))
        attrs |= SFGAO_HASSUBFOLDER;
    if (access(path.c_str(), W_OK) == 0)
        attrs |= SFGAO_DROPTARGET;
    else
        attrs |= SFGAO_READONLY;
    return attrs;
}

std::string DisplayName(std::string_view name)
{
    // Valid UTF-8 is shown as it is; other bytes go through GLib's display conversion, with the
    // raw bytes as a last resort.
    if (g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr))
        return std::string(name);
    std::string bytes(name);
    char *shown = g_filename_display_name(bytes.c_str());
    std::string result = shown ? shown : bytes;
    g_free(shown);
    return result;
}

bool ResolveList(ConstIdList absolute, Target *target)
{
    *target = Target{};
    if (!absolute)
        return false;
    // An empty list (only a terminator) is the desktop itself.
    if (IsEmptyList(absolute)) {
        target->kind = Target::Desktop;
        return true;
    }
    for (ConstIdList p = absolute; ItemSize(p) != 0; p = NextItem(p)) {
        ItemView item;
        if (!DecodeItem(p, &item))
            return false;
        switch (item.kind) {
        case KIND_DESKTOP_ITEM:
            // A desktop item is accepted only as the first id, while the target is still Invalid.
            if (target->kind != Target::Invalid)
                return false;
            switch (item.which) {
            case ITEM_HOME:
                target->kind = Target::Home;
                target->path = HomeDir();
                break;
            case ITEM_DESKTOP_DIR:
                target->kind = Target::DesktopDir;
                target->path = DesktopDir();
                // A missing desktop folder still gets its usual path, so the desktop item resolves
                // to a path.
                if (target->path.empty())
                    target->path = HomeDir() + "/Desktop";
                break;
            case ITEM_COMPUTER:
                target->kind = Target::Computer;
                break;
            default:
                target->kind = Target::Trash;
                break;
            }
            break;
        case KIND_VOLUME:
            // A volume id is valid only directly after Computer.
            if (target->kind != Target::Computer)
                return false;
            target->kind = Target::Volume;
            target->path = std::string(item.name);
            break;
        case KIND_FS_ENTRY:
            // A file-system entry needs a path to extend, so it cannot follow Computer, the Trash
            // or a Trash entry.
            if (target->path.empty() || target->kind == Target::TrashEntry)
                return false;
            target->kind = Target::FsEntry;
            // The separator is added only when the path does not already end in '/': volume "/"
            // followed by entry "etc" gives "/etc", and Home followed by "docs" gives the home
            // directory plus "/docs".
            if (target->path.back() != '/')
                target->path += '/';
            target->path.append(item.name);
            target->flags = item.flags;
            target->name = std::string(item.name);
            break;
        case KIND_TRASH_ENTRY:
            // A Trash entry is valid only directly after the Trash item, and its path is always
            // built from TrashDir and never from earlier ids.
            if (target->kind != Target::Trash)
                return false;
            target->kind = Target::TrashEntry;
            target->path = TrashDir() + "/files/" + std::string(item.name);
            target->flags = item.flags;
            target->name = std::string(item.name);
            break;
        default:
            return false;
        }
    }
    return true;
}

} // namespace kavo::shellns
