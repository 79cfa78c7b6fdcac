/*
 * Path helpers built on string handling plus stat, realpath and readlink. NormalAbsolutePath is
 * the base of the others. NearestExistingAncestor walks its result upward with FolderOf.
 * ResolvedPath runs realpath on that ancestor alone, so a path whose tail does not exist yet still
 * resolves.
 */
#include "platform/core/PathUtil.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

namespace kavo::platform {

std::string NormalAbsolutePath(const std::string &path) {
    if (path.empty())
        return {};
    std::string full = path;
    if (full[0] != '/') {
        char buf[PATH_MAX];
        if (!getcwd(buf, sizeof buf))
            return {};
        full = std::string(buf) + "/" + full;
    }
    std::vector<std::string> parts;
    size_t i = 0;
    // Using i <= size lets the component after the final '/' be read: "/a//./b/../c" leaves parts
    // a and c, which gives "/a/c".
    while (i <= full.size()) {
        size_t j = full.find('/', i);
        if (j == std::string::npos)
            j = full.size();
        std::string part = full.substr(i, j - i);
        i = j + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // ".." at the root is dropped, so "/../x" gives "/x".
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(std::move(part));
    }
    std::string out;
    for (const std::string &p : parts)
        out += "/" + p;
    return out.empty() ? "/" : out;
}

std::string NearestExistingAncestor(const std::string &path) {
    std::string p = NormalAbsolutePath(path);
    while (!p.empty()) {
        struct stat st;
        if (stat(p.c_str(), &st) == 0)
            return p;
        // FolderOf("/") returns "/", so without this check the loop would never end.
        if (p == "/")
            return {};
        p = FolderOf(p);
    }
    return {};
}

std::string ResolvedPath(const std::string &path) {
    std::string normal = NormalAbsolutePath(path);
    if (normal.empty())
        return {};
    std::string existing = NearestExistingAncestor(normal);
    if (existing.empty())
        return normal;
    char *real = realpath(existing.c_str(), nullptr);
    if (!real)
        return normal;
    std::string out(real);
    free(real);
    // existing is a prefix of normal and rest starts with '/'. When realpath gives "/", rest
    // replaces it rather than doubling the slash; "/link/new" with /link pointing to /data gives
    // "/data/new".
    std::string rest = normal.substr(existing.size());
    if (!rest.empty())
        out = out == "/" ? rest : out + rest;
    return out;
}

bool IsPathInside(const std::string &path, const std::string &folder) {
    if (folder.empty() || path.empty())
        return false;
    // Every absolute path lies under "/"; the separator check below would reject "/a" here,
    // because path[1] is not '/'.
    if (folder == "/")
        return path[0] == '/';
    if (path.compare(0, folder.size(), folder) != 0)
        return false;
    // The check goes by component: "/ab" is not inside "/a", while "/a" and "/a/b" are.
    return path.size() == folder.size() || path[folder.size()] == '/';
}

std::string FolderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ProgramFolder()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    // readlink adds no terminator, so the string takes its length from n.
    const std::string exe(path, static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

} // namespace kavo::platform
