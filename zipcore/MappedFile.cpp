/*
 * Opens a regular file read-only and maps all of it. It records the file's device, inode, size and
 * nanosecond modification time as its identity; fileIdentity gets the same identity by stat
 * without mapping. The mapping lasts until the MappedFile is destroyed. willNeed and release pass
 * page-aligned ranges to madvise to read ahead or to drop resident pages.
 */
#include "zipcore/MappedFile.h"

#include "platform/core/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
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
    id.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return id;
}

const uint64_t kPage = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));

} // namespace

bool fileIdentity(const std::string &path, FileIdentity &id)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return false;
    id = identityOf(st);
    return true;
}

std::unique_ptr<MappedFile> MappedFile::open(const std::string &path, int &err)
{
    // Non-blocking: a FIFO of the archive's name must not hang the open.
    const kavo::platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd) {
        err = errno;
        return nullptr;
    }
    struct stat st {};
    if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        // A directory reports EISDIR; other non-regular files or a failed fstat report errno, or
        // EINVAL when it is zero.
        err = S_ISDIR(st.st_mode) ? EISDIR : (errno ? errno : EINVAL);
        return nullptr;
    }
    std::unique_ptr<MappedFile> file(new MappedFile);
    file->m_identity = identityOf(st);
    file->m_size = static_cast<uint64_t>(st.st_size);
    file->m_path = path;
    // An empty file is not mapped, since mmap refuses a zero length; data() stays null and size()
    // is 0.
    if (file->m_size > 0) {
        void *p = mmap(nullptr, file->m_size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
        if (p == MAP_FAILED) {
            err = errno;
            return nullptr;
        }
        file->m_data = static_cast<const uint8_t *>(p);
    }
    return file;
}

MappedFile::~MappedFile()
{
    if (m_data)
        munmap(const_cast<uint8_t *>(m_data), m_size);
}

void MappedFile::willNeed(uint64_t offset, uint64_t length) const
{
    if (!m_data || offset >= m_size)
        return;
    // The start is rounded down to a page because madvise needs an aligned address; with 4096-byte
    // pages, offset 5000 starts at 4096.
    const uint64_t start = offset & ~(kPage - 1);
    const uint64_t end = std::min(offset + length, m_size);
    madvise(const_cast<uint8_t *>(m_data) + start, end - start, MADV_WILLNEED);
}

void MappedFile::release(uint64_t offset, uint64_t length) const
{
    if (!m_data || offset >= m_size)
        return;
    // Only whole pages inside the range.
    const uint64_t start = (offset + kPage - 1) & ~(kPage - 1);
    const uint64_t end = std::min(offset + length, m_size) & ~(kPage - 1);
    if (end > start)
        madvise(const_cast<uint8_t *>(m_data) + start, end - start, MADV_DONTNEED);
}

} // namespace kavo::zip
