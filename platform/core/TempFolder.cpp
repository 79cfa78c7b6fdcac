/*
 * Picks the temporary folder from the environment and makes a private per-user work folder inside
 * it. PrivateWorkFolder tries the plain name, then the name with the effective uid, then a mkdtemp
 * folder. A directory is accepted only after isPrivateFolder has checked or tightened it.
 */
#include "platform/core/TempFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace kavo::platform {
namespace {

bool isDirectory(const char *path) {
    struct stat st;
    return path && *path && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// A folder another user could have planted (or could write into) is never used.
bool isPrivateFolder(const std::string &path) {
    struct stat st;
    // lstat, not stat, so a symbolic link placed under the name is refused rather than followed.
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    // A folder of this user that group or others can write is narrowed to 0700 instead of refused;
    // if chmod fails, the folder is rejected.
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return chmod(path.c_str(), st.st_mode & 0700) == 0;
    return true;
}

bool makeOrAccept(const std::string &path) {
    if (mkdir(path.c_str(), 0700) == 0)
        return isPrivateFolder(path);
    if (errno != EEXIST)
        return false;
    return isPrivateFolder(path);
}

} // namespace

std::string GetTempFolder() {
    // getenv may return null; isDirectory rejects null and empty values.
    const char *candidates[] = {std::getenv("TMPDIR"), std::getenv("XDG_RUNTIME_DIR"), "/tmp"};
    for (const char *c : candidates)
        if (isDirectory(c))
            return withoutTrailingSlash(c);
    return {};
}

std::string PrivateWorkFolder(const std::string &tempFolder, const std::string &name) {
    if (tempFolder.empty()) {
        errno = ENOENT;
        return {};
    }
    std::string base = withoutTrailingSlash(tempFolder);
    // For a temp folder of "/", this avoids building "//name".
    if (base != "/")
        base += '/';
    std::string first = base + name;
    if (makeOrAccept(first))
        return first + '/';
    std::string second = first + "-" + std::to_string(geteuid());
    if (makeOrAccept(second))
        return second + '/';
    std::string pattern = first + "-XXXXXX";
    // mkdtemp replaces the XXXXXX in place and creates the folder with mode 0700.
    if (!mkdtemp(pattern.data()))
        return {};
    return pattern + '/';
}

} // namespace kavo::platform
