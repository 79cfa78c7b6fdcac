/*
 * Maps stat results onto an attribute word and back. GetFileAttrs follows links, falling back to
 * lstat to recognise a dangling link. SetFileAttrs only adds or removes write permission.
 * FileSizeOf reports a size only for regular files.
 */
#include "platform/core/FileAttrs.h"

#include <sys/stat.h>

#include <cerrno>

namespace kavo::platform {
namespace {

std::string baseName(const std::string &path) {
    size_t end = path.size();
    // Trailing slashes are skipped, so "/a/b/" gives "b".
    while (end > 1 && path[end - 1] == '/')
        --end;
    size_t slash = path.rfind('/', end - 1);
    return slash == std::string::npos ? path.substr(0, end) : path.substr(slash + 1, end - slash - 1);
}

} // namespace

uint32_t GetFileAttrs(const std::string &path) {
    if (path.empty())
        return INVALID_FILE_ATTRIBUTES;
    struct stat st;
    bool broken = false;
    if (stat(path.c_str(), &st) != 0) {
        if (lstat(path.c_str(), &st) != 0)
            return INVALID_FILE_ATTRIBUTES;
        broken = true;  // a dangling symbolic link
    }
    uint32_t attrs = 0;
    if (S_ISDIR(st.st_mode))
        attrs |= FILE_ATTRIBUTE_DIRECTORY;
    else if (S_ISREG(st.st_mode) && !broken)
        attrs |= FILE_ATTRIBUTE_ARCHIVE;
    else if (!broken && !S_ISLNK(st.st_mode))
        attrs |= FILE_ATTRIBUTE_SYSTEM;  // devices, fifos, sockets
    // For a broken link the mode is the link's own, so it gets no READONLY or type bit.
    if (!broken && !(st.st_mode & S_IWUSR))
        attrs |= FILE_ATTRIBUTE_READONLY;
    std::string name = baseName(path);
    // size > 1 leaves out "."; ".." is excluded by name.
    if (name.size() > 1 && name[0] == '.' && name != "..")
        attrs |= FILE_ATTRIBUTE_HIDDEN;
    return attrs;
}

bool SetFileAttrs(const std::string &path, uint32_t attrs) {
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0) {
        if (path.empty())
            errno = ENOENT;
        return false;
    }
    mode_t mode = st.st_mode & 07777;
    if (attrs & FILE_ATTRIBUTE_READONLY) {
        mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
    } else if (!(mode & S_IWUSR)) {
        // The umask can only be read by setting it, so it is set to 0 and restored at once.
        mode_t mask = umask(0);
        umask(mask);
        // Group and other write bits are added only where the matching read bit is set (mode >> 1
        // moves read bits onto write bits) and the umask allows it: 0444 with umask 022 becomes
        // 0644, and with umask 002 it becomes 0664.
        mode |= S_IWUSR | (mode_t(S_IWGRP | S_IWOTH) & ~mask & (mode >> 1));
    }
    // An unchanged mode skips chmod, so the call succeeds without touching the file.
    if (mode == (st.st_mode & 07777))
        return true;
    return chmod(path.c_str(), mode) == 0;
}

int64_t FileSizeOf(const std::string &path) {
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0)
        return -1;
    return S_ISREG(st.st_mode) ? int64_t(st.st_size) : 0;
}

} // namespace kavo::platform
