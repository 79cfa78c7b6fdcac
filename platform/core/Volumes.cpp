// Volumes: drive kind, readiness and space of a path's volume (see Volumes.h).
#include "platform/core/Volumes.h"

#include "platform/core/PathUtil.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace kavo::platform {
namespace {

// One test volume from the environment. `resolved` is cleared when the folder is not an existing
// directory, and DriveReady and QueryVolumeSpace treat that as a drive without a medium.
struct SimulatedVolume {
    std::string folder;    // lexically normal absolute path, no trailing '/'
    std::string resolved;  // symlink-resolved form, empty when it does not exist
    uint64_t capacity = 0;
};

// Parses the variable again on every call into ';'-separated folder=capacity entries. An entry is
// skipped silently when it has no '=', an empty folder part, a folder NormalAbsolutePath rejects,
// an empty number or trailing non-digits. For example "/mnt/a=1000;bad;/mnt/b=5x" yields only
// /mnt/a with capacity 1000.
std::vector<SimulatedVolume> simulatedVolumes() {
    std::vector<SimulatedVolume> out;
    const char *env = std::getenv("KAVO_SIMULATED_REMOVABLE");
    if (!env || !*env)
        return out;
    std::string all(env);
    size_t start = 0;
    // `<=` lets the last segment be read even when empty; after a trailing ';' start equals size,
    // and the empty entry then fails the '=' check.
    while (start <= all.size()) {
        size_t end = all.find(';', start);
        if (end == std::string::npos)
            end = all.size();
        std::string entry = all.substr(start, end - start);
        start = end + 1;
        // Splitting at the last '=' lets a folder containing '=' still parse, as long as the
        // capacity does not contain one.
        size_t eq = entry.rfind('=');
        if (eq == std::string::npos || eq == 0)
            continue;
        SimulatedVolume v;
        v.folder = NormalAbsolutePath(entry.substr(0, eq));
        if (v.folder.empty())
            continue;
        char *stop = nullptr;
        std::string number = entry.substr(eq + 1);
        v.capacity = std::strtoull(number.c_str(), &stop, 10);
        // `stop` points at the first unparsed character, so anything left over means the capacity
        // was not purely decimal.
        if (number.empty() || (stop && *stop))
            continue;
        v.resolved = ResolvedPath(v.folder);
        struct stat st;
        // stat follows symlinks, so a configured link to a directory counts as present.
        if (stat(v.folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            v.resolved.clear();
        out.push_back(std::move(v));
    }
    return out;
}

// The simulated volume holding the path, if any (the innermost when nested).
std::optional<SimulatedVolume> simulatedVolumeOf(const std::string &path) {
    std::vector<SimulatedVolume> volumes = simulatedVolumes();
    if (volumes.empty())
        return std::nullopt;
    std::string lexical = NormalAbsolutePath(path);
    std::string resolved = ResolvedPath(path);
    std::optional<SimulatedVolume> best;
    for (const SimulatedVolume &v : volumes) {
        // Matches either the lexical path against the folder or, when both sides resolve, the
        // symlink-resolved forms. A path reached through a link into the folder therefore still
        // counts.
        bool inside = IsPathInside(lexical, v.folder) ||
                      (!v.resolved.empty() && !resolved.empty() && IsPathInside(resolved, v.resolved));
        // The longest folder string wins: with /t and /t/usb configured, a path under /t/usb picks
        // /t/usb. On equal length the earlier entry stays.
        if (inside && (!best || v.folder.size() > best->folder.size()))
            best = v;
    }
    return best;
}

// Recursively sums the sizes of regular files below the folder, skipping symlinks and unreadable
// subfolders. Any iteration error ends the walk with the total so far; a folder that cannot be
// opened gives 0.
uint64_t bytesUnder(const std::string &folder) {
    uint64_t total = 0;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
    while (!ec && it != end) {
        std::error_code ec2;
        if (it->is_regular_file(ec2) && !it->is_symlink(ec2)) {
            uintmax_t size = it->file_size(ec2);
            if (!ec2)
                total += size;
        }
        // The error_code overload ends the loop on failure instead of throwing.
        it.increment(ec);
    }
    return total;
}

// One parsed mountinfo line: `majorMinor` is the "major:minor" device text, and `source` is the
// field after the fs type.
struct MountEntry {
    std::string majorMinor;
    std::string mountPoint;
    std::string fsType;
    std::string source;
};

// Decodes backslash escapes of exactly three octal digits, with the first digit limited to 0–3 so
// the value fits a byte. "\123" becomes char 1*64+2*8+3 = 83. Any other backslash is copied
// unchanged.
std::string unescapeMountField(const std::string &s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() &&
            s[i + 1] >= '0' && s[i + 1] <= '3' && s[i + 2] >= '0' && s[i + 2] <= '7' &&
            s[i + 3] >= '0' && s[i + 3] <= '7') {
            out += char((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The mount holding the (resolved, absolute) path; nullopt when mountinfo cannot be read.
std::optional<MountEntry> mountOf(const std::string &resolved) {
    std::ifstream in("/proc/self/mountinfo");
    if (!in)
        return std::nullopt;
    std::optional<MountEntry> best;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> parts;
        std::string f;
        // Splitting on whitespace works because mountinfo escapes whitespace inside paths.
        while (fields >> f)
            parts.push_back(f);
        // id parent major:minor root mountpoint options [optional...] - fstype source superopts
        if (parts.size() < 7)
            continue;
        // Optional fields start at index 6 and run up to the lone "-", so the fs type and source
        // are located relative to it, not at fixed indexes.
        size_t dash = 6;
        while (dash < parts.size() && parts[dash] != "-")
            ++dash;
        // A line with no "-", or nothing after it, is skipped.
        if (dash + 1 >= parts.size())
            continue;
        MountEntry e;
        e.majorMinor = parts[2];
        e.mountPoint = unescapeMountField(parts[4]);
        e.fsType = dash + 1 < parts.size() ? parts[dash + 1] : std::string();
        e.source = dash + 2 < parts.size() ? unescapeMountField(parts[dash + 2]) : std::string();
        if (!IsPathInside(resolved, e.mountPoint))
            continue;
        // Longest mount point wins; among equal ones the later (stacked on top).
        if (!best || e.mountPoint.size() >= best->mountPoint.size())
            best = e;
    }
    // When no line matches, a root entry with empty device and type is returned; realVolumeOf then
    // finds no disk and reports DRIVE_FIXED.
    if (!best)
        return MountEntry{"", "/", "", ""};
    return best;
}

// Empty when the file cannot be opened or is empty.
std::string readFirstLine(const std::string &file) {
    std::ifstream in(file);
    std::string line;
    if (in)
        std::getline(in, line);
    return line;
}

// The sysfs folder of the whole disk a mount's block device belongs to; empty
// when the mount has no block device.
std::string diskSysfsOf(const MountEntry &m) {
    std::error_code ec;
    fs::path dev;
    // A device number beginning "0:" skips the /sys/dev/block lookup and falls through to the
    // source check.
    if (!m.majorMinor.empty() && m.majorMinor.rfind("0:", 0) != 0) {
        fs::path link = fs::path("/sys/dev/block") / m.majorMinor;
        dev = fs::canonical(link, ec);
        if (ec)
            dev.clear();
    }
    // Fallback through the /dev node named as the mount source, resolved to its sysfs class entry.
    if (dev.empty() && m.source.rfind("/dev/", 0) == 0) {
        fs::path node = fs::canonical(m.source, ec);
        if (!ec) {
            fs::path cls = fs::path("/sys/class/block") / node.filename();
            dev = fs::canonical(cls, ec);
            if (ec)
                dev.clear();
        }
    }
    if (dev.empty())
        return {};
    // A partition's sysfs folder contains a "partition" file and sits inside its disk's folder.
    // Taking the parent, e.g. .../sda/sda1 → .../sda, reaches the disk whose removable flag is
    // read.
    if (fs::exists(dev / "partition", ec))
        dev = dev.parent_path();
    return dev.string();
}

// Exact names only, so fuse types not listed here count as local.
bool isRemoteFs(const std::string &t) {
    static const char *const remote[] = {
        "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "9p", "ceph", "glusterfs",
        "lustre", "davfs", "coda", "sshfs", "fuse.sshfs", "fuse.rclone", "fuse.davfs2",
        "fuse.glusterfs", "fuse.gvfsd-fuse", "fuse.s3fs", "fuse.smbnetfs", "fuse.curlftpfs",
    };
    for (const char *r : remote)
        if (t == r)
            return true;
    return false;
}

struct RealVolume {
    DriveKind kind = DRIVE_UNKNOWN;
    std::string mountPoint;
};

// Checks run in order: an unresolvable path is DRIVE_NO_ROOT_DIR, unreadable mountinfo is
// DRIVE_UNKNOWN, then remote, RAM and optical fs types, optical device names and the sysfs
// removable flag; anything else is DRIVE_FIXED. mountPoint is filled once a mount is found.
RealVolume realVolumeOf(const std::string &path) {
    RealVolume v;
    std::string resolved = ResolvedPath(path);
    if (resolved.empty()) {
        v.kind = DRIVE_NO_ROOT_DIR;
        return v;
    }
    std::optional<MountEntry> m = mountOf(resolved);
    if (!m)
        return v;  // DRIVE_UNKNOWN
    v.mountPoint = m->mountPoint;
    const std::string &t = m->fsType;
    if (isRemoteFs(t)) {
        v.kind = DRIVE_REMOTE;
        return v;
    }
    if (t == "tmpfs" || t == "ramfs" || t == "devtmpfs") {
        v.kind = DRIVE_RAMDISK;
        return v;
    }
    if (t == "iso9660" || t == "udf") {
        v.kind = DRIVE_CDROM;
        return v;
    }
    std::string disk = diskSysfsOf(*m);
    if (!disk.empty()) {
        std::string name = fs::path(disk).filename().string();
        if (name.rfind("sr", 0) == 0 || name.rfind("scd", 0) == 0) {
            v.kind = DRIVE_CDROM;
            return v;
        }
        if (readFirstLine(disk + "/removable") == "1") {
            v.kind = DRIVE_REMOVABLE;
            return v;
        }
    }
    v.kind = DRIVE_FIXED;
    return v;
}

} // namespace

// Simulated volumes are checked first, so such a folder reports DRIVE_REMOVABLE even on a fixed
// disk and even when it does not exist.
DriveKind GetDriveKind(const std::string &path) {
    if (path.empty())
        return DRIVE_NO_ROOT_DIR;
    if (simulatedVolumeOf(path))
        return DRIVE_REMOVABLE;
    return realVolumeOf(path).kind;
}

// An empty path counts as ready. Only removable volumes are probed, by running statvfs on their
// mount point.
bool DriveReady(const std::string &path) {
    if (path.empty())
        return true;
    if (auto sim = simulatedVolumeOf(path))
        return !sim->resolved.empty();
    RealVolume v = realVolumeOf(path);
    if (v.kind != DRIVE_REMOVABLE)
        return true;
    struct statvfs st;
    return statvfs(v.mountPoint.c_str(), &st) == 0;
}

std::optional<VolumeSpace> QueryVolumeSpace(const std::string &path) {
    if (path.empty())
        return std::nullopt;
    // Simulated capacity 1000 with 300 bytes of files gives 700 available; with 1200 bytes it
    // clamps to 0 instead of wrapping.
    if (auto sim = simulatedVolumeOf(path)) {
        if (sim->resolved.empty())
            return std::nullopt;
        uint64_t used = bytesUnder(sim->resolved);
        return VolumeSpace{sim->capacity, used >= sim->capacity ? 0 : sim->capacity - used};
    }
    // Using the nearest existing ancestor lets a path not yet created report its volume's space.
    std::string existing = NearestExistingAncestor(path);
    if (existing.empty())
        return std::nullopt;
    struct statvfs st;
    if (statvfs(existing.c_str(), &st) != 0)
        return std::nullopt;
    // Block counts are in f_frsize units, with f_bsize used when that is 0: 1000 blocks of 4096
    // give 4096000 bytes.
    uint64_t frsize = st.f_frsize ? st.f_frsize : st.f_bsize;
    return VolumeSpace{uint64_t(st.f_blocks) * frsize, uint64_t(st.f_bavail) * frsize};
}

std::string RemovableVolumeRoot(const std::string &path) {
    if (path.empty())
        return {};
    if (auto sim = simulatedVolumeOf(path))
        return sim->folder;
    RealVolume v = realVolumeOf(path);
    return v.kind == DRIVE_REMOVABLE ? v.mountPoint : std::string();
}

// Real mounts only. An unresolvable path, or unreadable mountinfo, gives empty.
std::string MountPointOf(const std::string &path) {
    std::string resolved = ResolvedPath(path);
    if (resolved.empty())
        return {};
    std::optional<MountEntry> m = mountOf(resolved);
    return m ? m->mountPoint : std::string();
}

} // namespace kavo::platform
