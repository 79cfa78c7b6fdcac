#include "platform/core/PendingFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>

namespace kavo::platform {

namespace {

// Short, so it fits beside any name the folder can hold; hidden, so a
// fallback temporary left by a crash stays out of the way.
std::string temporaryName()
{
    static std::atomic<unsigned> counter{0};
    static const unsigned seed = std::random_device{}();
    char name[48];
    snprintf(name, sizeof name, ".kvtmp-%d-%08x-%u", static_cast<int>(getpid()), seed,
             counter.fetch_add(1, std::memory_order_relaxed));
    return name;
}

} // namespace

int PendingFile::create(int folderFd, const std::string &name, mode_t mode)
{
    abandon();
    m_folder = folderFd;
    m_name = name;
    m_fd.reset(openat(folderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
    if (m_fd)
        return 0;
    // Older kernels say EISDIR, file systems without support EOPNOTSUPP.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return errno;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = temporaryName();
        m_fd.reset(openat(folderFd, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (m_fd) {
            m_temp = std::move(temp);
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

// Links the unnamed file in under name. Through /proc/self/fd any user may
// link it; AT_EMPTY_PATH needs a privilege, so it only stands in when /proc
// is missing.
int PendingFile::linkAs(const std::string &name)
{
    char self[32];
    snprintf(self, sizeof self, "/proc/self/fd/%d", m_fd.get());
    if (linkat(AT_FDCWD, self, m_folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno == ENOENT && linkat(m_fd.get(), "", m_folder, name.c_str(), AT_EMPTY_PATH) == 0)
        return 0;
    return errno;
}

int PendingFile::commit()
{
    if (!m_fd)
        return EBADF;
    if (!named()) {
        // Nothing of that name yet: linking in is all it takes.
        int err = linkAs(m_name);
        if (!err) {
            if ((err = m_fd.close()))
                unlinkat(m_folder, m_name.c_str(), 0);
            return err;
        }
        // Something is in the way: a temporary name first, then a rename
        // replaces it in one step.
        for (int attempt = 0; err == EEXIST && attempt < 100; ++attempt) {
            std::string temp = temporaryName();
            if (!(err = linkAs(temp)))
                m_temp = std::move(temp);
        }
        if (err) {
            m_fd.reset();
            return err;
        }
    }
    // Closing may report a failed delayed write: the file then never takes
    // its name.
    int err = m_fd.close();
    if (!err && renameat(m_folder, m_temp.c_str(), m_folder, m_name.c_str()) != 0)
        err = errno;
    if (err)
        unlinkat(m_folder, m_temp.c_str(), 0);
    m_temp.clear();
    return err;
}

void PendingFile::abandon()
{
    m_fd.reset();
    if (named()) {
        unlinkat(m_folder, m_temp.c_str(), 0);
        m_temp.clear();
    }
}

} // namespace kavo::platform
