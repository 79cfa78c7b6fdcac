#include "zipcore/unzip/Destination.h"

#include "engine/EngineContract.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kavo::unzip {

using namespace kavo::engine;

namespace {

constexpr size_t kMaxOpenFolders = 256;

int openFolderAt(int parent, const std::string &name)
{
    return openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool makePath(const std::string &path)
{
    if (path.empty())
        return false;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const size_t slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
    if (slash != std::string::npos && slash > 0 && !makePath(path.substr(0, slash)))
        return false;
    return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

enum class Resolved { Inside, Outside, Unknown };

// How the kernel resolves path from dirFd, links followed, when kept beneath
// it. A path that does not resolve (yet) escapes nothing now; what later
// members make on its way are folders, files and links that pass this check
// themselves.
Resolved resolveBeneath(int dirFd, const std::string &path)
{
    struct open_how how {};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const long fd = syscall(SYS_openat2, dirFd, path.c_str(), &how, sizeof how);
        if (fd >= 0) {
            close(static_cast<int>(fd));
            return Resolved::Inside;
        }
        if (errno == EAGAIN || errno == EINTR)
            continue; // a rename raced the walk
        if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP)
            return Resolved::Inside;
        if (errno == ENOSYS || errno == EPERM)
            return Resolved::Unknown; // no openat2 here (old kernel or a filter)
        return Resolved::Outside;
    }
    return Resolved::Outside;
}

// Without openat2: no link may lie on the way at all. `parts` is the target
// resolved as text, which is exact while no part is a link.
bool passesNoLink(int rootFd, const std::vector<std::string_view> &parts)
{
    std::string prefix;
    for (std::string_view part : parts) {
        if (!prefix.empty())
            prefix += '/';
        prefix.append(part);
        struct stat st {};
        if (fstatat(rootFd, prefix.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT || errno == ENOTDIR;
        if (S_ISLNK(st.st_mode))
            return false;
    }
    return true;
}

// Calls visit(part) for every non-empty component of a path that is not ".".
template <typename Visit>
void forEachPart(std::string_view path, Visit visit)
{
    size_t i = 0;
    while (i <= path.size()) {
        size_t end = path.find('/', i);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(i, end - i);
        if (!part.empty() && part != ".")
            visit(part);
        i = end + 1;
    }
}

} // namespace

std::string joinParts(const std::vector<std::string_view> &parts, size_t count)
{
    std::string path;
    for (size_t k = 0; k < count; ++k) {
        if (k)
            path += '/';
        path.append(parts[k]);
    }
    return path;
}

bool splitMemberPath(std::string_view name, std::vector<std::string_view> &parts)
{
    parts.clear();
    if (name.empty() || name.front() == '/')
        return false;
    if (name.find('\0') != std::string_view::npos)
        return false;
    bool climbs = false;
    forEachPart(name, [&](std::string_view part) {
        climbs = climbs || part == "..";
        parts.push_back(part);
    });
    return !climbs && !parts.empty();
}

bool linkStaysInside(const std::vector<std::string_view> &linkFolder, std::string_view target)
{
    if (target.empty() || target.front() == '/' || target.find('\0') != std::string_view::npos)
        return false;
    size_t depth = linkFolder.size();
    bool inside = true;
    forEachPart(target, [&](std::string_view part) {
        if (part != "..")
            ++depth;
        else if (depth == 0)
            inside = false;
        else
            --depth;
    });
    return inside;
}

int32_t Destination::open(const std::string &root)
{
    // One spelling for every path built from it: "dest/" and "dest" name the same files.
    m_root = root.empty() ? std::string(".") : root;
    while (m_root.size() > 1 && m_root.back() == '/')
        m_root.pop_back();
    m_rootFd.reset(::open(m_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!m_rootFd && errno == ENOENT && makePath(m_root))
        m_rootFd.reset(::open(m_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return m_rootFd ? kOk : kErrNoDestination;
}

std::string Destination::pathOf(std::string_view relative) const
{
    std::string path = m_root;
    if (path.back() != '/')
        path += '/';
    return path.append(relative);
}

int32_t Destination::checkLinkTarget(const std::vector<std::string_view> &linkFolder, std::string_view target) const
{
    if (!linkStaysInside(linkFolder, target))
        return kErrUnsafeName;
    // ".." after a name climbs from wherever that name leads, which the text
    // cannot tell: "s/../x" leaves the destination once "s" is a link to ".",
    // made before or after this one.
    bool named = false, climbsAfterName = false;
    forEachPart(target, [&](std::string_view part) {
        climbsAfterName = climbsAfterName || (named && part == "..");
        named = named || part != "..";
    });
    if (climbsAfterName)
        return kErrUnsafeName;
    // The folders of the link were walked without following links, so the
    // text is exact up to the target's first name; from there the disk decides.
    std::vector<std::string_view> resolved(linkFolder);
    forEachPart(target, [&](std::string_view part) {
        if (part == "..")
            resolved.pop_back();
        else
            resolved.push_back(part);
    });
    if (resolved.empty())
        return kOk; // the destination itself
    switch (resolveBeneath(m_rootFd.get(), joinParts(resolved, resolved.size()))) {
    case Resolved::Inside:
        return kOk;
    case Resolved::Outside:
        return kErrUnsafeName;
    case Resolved::Unknown:
        break;
    }
    return passesNoLink(m_rootFd.get(), resolved) ? kOk : kErrUnsafeName;
}

int32_t Destination::folder(const std::vector<std::string_view> &parts, size_t count, int &fd)
{
    if (count == 0) {
        fd = m_rootFd.get();
        return kOk;
    }
    std::string key = joinParts(parts, count);
    if (auto it = m_folders.find(key); it != m_folders.end()) {
        fd = it->second.get();
        return kOk;
    }
    int parent = -1;
    const int32_t err = folder(parts, count - 1, parent);
    if (err != kOk)
        return err;
    const std::string name(parts[count - 1]);
    int child = openFolderAt(parent, name);
    if (child < 0 && errno == ENOENT) {
        if (mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST)
            return kErrWrite;
        child = openFolderAt(parent, name);
    }
    if (child < 0)
        return (errno == ELOOP || errno == ENOTDIR) ? kErrUnsafeName : kErrWrite;
    if (m_folders.size() >= kMaxOpenFolders)
        m_folders.clear(); // keep descriptors bounded; parents are reopened when needed
    m_folders.emplace(std::move(key), kavo::platform::UniqueFd(child));
    fd = child;
    return kOk;
}

} // namespace kavo::unzip
