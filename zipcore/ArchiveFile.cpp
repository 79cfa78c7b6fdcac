/*
 * Opens an archive file read-only and without blocking, keeps its stat identity (device, inode,
 * size, modification time in nanoseconds), and reads exact byte ranges with pread. The size is
 * fixed at open and callers check offsets against it, while read reports a short read as failure.
 */
#include "zipcore/ArchiveFile.h"

#include <cerrno>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavo::zip {
namespace {

FileIdentity identityOf(const struct stat &st)
{
    FileIdentity id;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = static_cast<uint64_t>(st.st_size);
    // Seconds and nanoseconds are folded into one count, so 2 s and 5 ns give 2000000005, and a
    // rewrite within the same second still changes the identity.
    id.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return id;
}

} // namespace

bool fileIdentity(const std::string &path, FileIdentity &id)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return false;
    id = identityOf(st);
    return true;
}

std::unique_ptr<ArchiveFile> ArchiveFile::open(const std::string &path, int &err)
{
    // Non-blocking: a FIFO of the archive's name must not hang the open.
    kavo::platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd) {
        err = errno;
        return nullptr;
    }
    struct stat st {};
    if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        // A directory gives EISDIR; otherwise fstat's errno is used, or EINVAL when errno is zero,
        // as for a FIFO or device.
        err = S_ISDIR(st.st_mode) ? EISDIR : (errno ? errno : EINVAL);
        return nullptr;
    }
    std::unique_ptr<ArchiveFile> file(new ArchiveFile);
    file->m_fd = std::move(fd);
    file->m_identity = identityOf(st);
    file->m_size = static_cast<uint64_t>(st.st_size);
    file->m_path = path;
    return file;
}

bool ArchiveFile::read(uint64_t offset, void *out, size_t n) const
{
    auto *to = static_cast<uint8_t *>(out);
    while (n) {
        // pread takes a signed off_t, so an offset above INT64_MAX cannot be passed.
        if (offset > static_cast<uint64_t>(INT64_MAX))
            return false;
        const ssize_t got = pread(m_fd.get(), to, n, static_cast<off_t>(offset));
        // An interrupted pread has read nothing and is retried at the same offset.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false; // an error, or the end came before offset + n: the file shrank
        to += got;
        offset += static_cast<uint64_t>(got);
        n -= static_cast<size_t>(got);
    }
    return true;
}

} // namespace kavo::zip
