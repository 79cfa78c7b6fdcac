#include "zipcore/unzip/Destination.h"

#include "engine/EngineContract.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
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

} // namespace

bool splitMemberPath(std::string_view name, std::vector<std::string_view> &parts)
{
    parts.clear();
    if (name.empty() || name.front() == '/')
        return false;
    if (name.find('\0') != std::string_view::npos)
        return false;
    size_t i = 0;
    while (i <= name.size()) {
        size_t end = name.find('/', i);
        if (end == std::string_view::npos)
            end = name.size();
        const std::string_view part = name.substr(i, end - i);
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
            parts.push_back(part);
        i = end + 1;
    }
    return !parts.empty();
}

bool linkStaysInside(const std::vector<std::string_view> &linkFolder, std::string_view target)
{
    if (target.empty() || target.front() == '/' || target.find('\0') != std::string_view::npos)
        return false;
    size_t depth = linkFolder.size();
    size_t i = 0;
    while (i <= target.size()) {
        size_t end = target.find('/', i);
        if (end == std::string_view::npos)
            end = target.size();
        const std::string_view part = target.substr(i, end - i);
        if (part == "..") {
            if (depth == 0)
                return false;
            --depth;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        i = end + 1;
    }
    return true;
}

int32_t Destination::open(const std::string &root)
{
    m_root = root.empty() ? std::string(".") : root;
    m_rootFd.reset(::open(m_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!m_rootFd && errno == ENOENT && makePath(m_root))
        m_rootFd.reset(::open(m_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return m_rootFd ? kOk : kErrNoDestination;
}

int32_t Destination::folder(const std::vector<std::string_view> &parts, size_t count, int &fd)
{
    if (count == 0) {
        fd = m_rootFd.get();
        return kOk;
    }
    std::string key;
    for (size_t k = 0; k < count; ++k) {
        if (k)
            key += '/';
        key.append(parts[k]);
    }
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
