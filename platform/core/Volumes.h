#pragma once
// Volumes: what kind of drive a path lives on, whether it is ready, and how much
// room it has.  Plain C++ and POSIX (no Qt, no GIO), so that the engine libraries
// can use it.  DESIGN.md section 3, "Drive type, removable drives".
//
// A path's mount is found in /proc/self/mountinfo (the longest mount point that
// is a prefix of the path's absolute, symlink-resolved form).  The kind is
//   DRIVE_REMOTE   network file systems (nfs, cifs, smb3, sshfs, fuse.sshfs, 9p, ...)
//   DRIVE_RAMDISK  tmpfs, ramfs
//   DRIVE_CDROM    iso9660, udf, or a block device sr*/scd*
//   DRIVE_REMOVABLE a block device (or the disk it belongs to) with
//                  /sys/block/<disk>/removable = 1
//   DRIVE_FIXED    any other mount backed by a block device, and other local file
//                  systems (overlay, btrfs subvolumes, ...)
//   DRIVE_NO_ROOT_DIR the path is empty or relative and cannot be made absolute
//   DRIVE_UNKNOWN  mountinfo cannot be read
// GIO/UDisks2 refinements (removable or ejectable drives) live in the Qt/GIO layer
// on top (platform/drives); this core never needs them.
//
// SIMULATED REMOVABLE VOLUMES (for tests; never a real device):
//   KAVO_SIMULATED_REMOVABLE=folder=capacityBytes[;folder2=capacity2...]
// Each folder (absolute path) is a removable volume whose root is that folder:
//   - GetDriveKind(p) is DRIVE_REMOVABLE for the folder and every path inside it;
//   - RemovableVolumeRoot(p) is the folder (without a trailing '/');
//   - QueryVolumeSpace(p): capacity = the given number, available = capacity
//     minus the bytes of all regular files under the folder (never below 0), so
//     an engine writing there sees the volume fill up;
//   - a configured folder that does not exist is a drive without a medium:
//     GetDriveKind is still DRIVE_REMOVABLE, DriveReady is false and
//     QueryVolumeSpace is empty.
// The variable is read on every call (tests may change it at run time).  Paths are
// compared lexically after making them absolute and normalising "." and "..";
// the configured folder is also compared in its symlink-resolved form.

#include <cstdint>
#include <optional>
#include <string>

namespace kavo::platform {

enum DriveKind {
    DRIVE_UNKNOWN = 0,
    DRIVE_NO_ROOT_DIR = 1,
    DRIVE_REMOVABLE = 2,
    DRIVE_FIXED = 3,
    DRIVE_REMOTE = 4,
    DRIVE_CDROM = 5,
    DRIVE_RAMDISK = 6,
};

struct VolumeSpace {
    uint64_t capacity = 0;   // total bytes of the volume
    uint64_t available = 0;  // bytes an unprivileged writer may still use
};

// The kind of drive the path lives on.  The path need not exist; its nearest
// existing ancestor decides.
DriveKind GetDriveKind(const std::string &path);

// False only for a removable volume that cannot be queried (no medium, a
// vanished mount, statvfs failing); true for everything else.
bool DriveReady(const std::string &path);

// Capacity and available bytes of the volume holding the path; empty when the
// volume cannot be queried.
std::optional<VolumeSpace> QueryVolumeSpace(const std::string &path);

// The root folder of the removable volume holding the path (its mount point, or
// the simulated folder), without a trailing '/' (except "/" itself); empty when
// the path is not on a removable volume.
std::string RemovableVolumeRoot(const std::string &path);

// The mount point holding the path (longest prefix from /proc/self/mountinfo);
// empty when unknown.  Ignores simulated volumes.
std::string MountPointOf(const std::string &path);

} // namespace kavo::platform
