#include "platform/drives/Drives.h"

#include <gio/gio.h>

namespace kavo::platform {
namespace {

// Whether the desktop (GIO, UDisks2 underneath) sees the path's mount as a
// removable or ejectable drive.
bool desktopSaysRemovable(const std::string &path) {
    std::string mountPoint = MountPointOf(path);
    if (mountPoint.empty() || mountPoint == "/")
        return false;
    GFile *file = g_file_new_for_path(mountPoint.c_str());
    GMount *mount = g_file_find_enclosing_mount(file, nullptr, nullptr);
    g_object_unref(file);
    if (!mount)
        return false;
    bool removable = false;
    if (GDrive *drive = g_mount_get_drive(mount)) {
        removable = g_drive_is_removable(drive) || g_drive_can_eject(drive) || g_drive_is_media_removable(drive);
        g_object_unref(drive);
    } else {
        removable = g_mount_can_eject(mount);
    }
    g_object_unref(mount);
    return removable;
}

bool isSimulated(const std::string &path) {
    // The core answers for simulated volumes; a real fixed mount never claims a
    // simulated folder's root.
    std::string root = RemovableVolumeRoot(path);
    return !root.empty() && root != MountPointOf(path);
}

} // namespace

DriveKind DesktopDriveKind(const std::string &path) {
    DriveKind kind = GetDriveKind(path);
    if (kind == DRIVE_FIXED && desktopSaysRemovable(path))
        return DRIVE_REMOVABLE;
    return kind;
}

bool DesktopDriveReady(const std::string &path) {
    if (!DriveReady(path))
        return false;
    if (DesktopDriveKind(path) != DRIVE_REMOVABLE || isSimulated(path))
        return true;
    return QueryVolumeSpace(path).has_value();
}

std::string DesktopRemovableRoot(const std::string &path) {
    std::string root = RemovableVolumeRoot(path);
    if (!root.empty())
        return root;
    return DesktopDriveKind(path) == DRIVE_REMOVABLE ? MountPointOf(path) : std::string();
}

} // namespace kavo::platform
