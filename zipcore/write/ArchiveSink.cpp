// The temporary-file sink of new archives (see ArchiveSink.h).
#include "zipcore/write/ArchiveSink.h"

#include "platform/core/PathUtil.h"
#include "zipcore/write/WriteErrors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kavo::zipwrite {

using namespace kavo::engine;
using kavo::platform::FolderOf;
using kavo::platform::NameOf;

namespace {

constexpr size_t kBufferSize = 1u << 20;

// The archive must be on the disk before it replaces the old one. Waiting
// for all of it at the end would add the disk's whole write time to the
// copy's; the disk is told to start on each stretch as soon as it is
// written, so that it works while the next one is copied, and the final
// fsync waits only for the tail. Copies go in stretches of this size.
constexpr uint64_t kWritebackStretch = 8u << 20;

bool writeAll(int fd, const uint8_t *data, size_t n)
{
    while (n) {
        ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            if (w == 0)
                errno = ENOSPC;
            return false;
        }
        data += w;
        n -= size_t(w);
    }
    return true;
}

} // namespace

void ArchiveSink::setErrorFromErrno(int err)
{
    if (m_error)
        return;
    m_error = (err == ENOSPC || err == EDQUOT || err == EFBIG) ? kErrDiskFull : kErrWrite;
}

FileSink::~FileSink() { abandon(); }

bool FileSink::open(const std::string &target)
{
    m_target = target;
    m_folder.reset(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!m_folder) {
        setErrorFromErrno(errno);
        return false;
    }
    struct stat st;
    mode_t mode;
    if (stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    if (int err = m_file.create(m_folder.get(), NameOf(target), mode)) {
        setErrorFromErrno(err);
        return false;
    }
    fchmod(m_file.fd(), mode); // the umask must not narrow the old archive's permissions
    m_buffer.reserve(kBufferSize);
    return true;
}

bool FileSink::flush()
{
    if (m_buffer.empty())
        return true;
    if (!writeAll(m_file.fd(), m_buffer.data(), m_buffer.size())) {
        setErrorFromErrno(errno);
        return false;
    }
    wrote(m_buffer.size());
    m_buffer.clear();
    return true;
}

void FileSink::wrote(uint64_t bytes)
{
    m_written += bytes;
    if (m_written - m_writebackFrom < kWritebackStretch)
        return;
    // Only a start: failures show in the fsync of commit().
    sync_file_range(m_file.fd(), off64_t(m_writebackFrom), off64_t(m_written - m_writebackFrom),
                    SYNC_FILE_RANGE_WRITE);
    m_writebackFrom = m_written;
}

bool FileSink::write(const uint8_t *data, size_t n)
{
    if (m_error || m_file.fd() < 0)
        return false;
    m_offset += n;
    if (m_buffer.size() + n <= kBufferSize) {
        m_buffer.insert(m_buffer.end(), data, data + n);
        return true;
    }
    if (!flush())
        return false;
    if (n >= kBufferSize / 2) {
        if (!writeAll(m_file.fd(), data, n)) {
            setErrorFromErrno(errno);
            return false;
        }
        wrote(n);
        return true;
    }
    m_buffer.insert(m_buffer.end(), data, data + n);
    return true;
}

bool FileSink::copyFrom(int fd, uint64_t offset, uint64_t length)
{
    if (m_error || m_file.fd() < 0 || !flush())
        return false;
    loff_t in = loff_t(offset);
    uint64_t left = length;
    while (left) {
        ssize_t n = copy_file_range(fd, &in, m_file.fd(), nullptr, size_t(std::min(left, kWritebackStretch)), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
            // Fall back to reading and writing through a buffer.
            std::vector<uint8_t> buf(std::min<uint64_t>(left, 4u << 20));
            while (left) {
                size_t want = size_t(std::min<uint64_t>(left, buf.size()));
                ssize_t r = pread(fd, buf.data(), want, off_t(in));
                if (r <= 0) {
                    m_error = kErrOpenArchive;
                    return false;
                }
                if (!writeAll(m_file.fd(), buf.data(), size_t(r))) {
                    setErrorFromErrno(errno);
                    return false;
                }
                wrote(uint64_t(r));
                in += r;
                left -= uint64_t(r);
            }
            break;
        }
        if (n < 0) {
            setErrorFromErrno(errno);
            return false;
        }
        if (n == 0) {
            m_error = kErrOpenArchive; // the old archive ended early
            return false;
        }
        wrote(uint64_t(n));
        left -= uint64_t(n);
    }
    m_offset += length;
    return true;
}

bool FileSink::truncateTo(uint64_t offset)
{
    if (m_file.fd() < 0 || !flush())
        return false;
    if (ftruncate(m_file.fd(), off_t(offset)) != 0 || lseek(m_file.fd(), off_t(offset), SEEK_SET) < 0) {
        setErrorFromErrno(errno);
        return false;
    }
    m_offset = offset;
    m_written = offset;
    m_writebackFrom = std::min(m_writebackFrom, offset);
    return true;
}

bool FileSink::commit()
{
    if (m_error || m_file.fd() < 0)
        return false;
    if (!flush())
        return false;
    if (fsync(m_file.fd()) != 0) {
        setErrorFromErrno(errno);
        return false;
    }
    if (int err = m_file.commit()) {
        setErrorFromErrno(err);
        return false;
    }
    fsync(m_folder.get()); // the new name must survive a crash too
    return true;
}

void FileSink::abandon() { m_file.abandon(); }

} // namespace kavo::zipwrite
