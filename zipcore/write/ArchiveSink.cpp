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
using kavo::platform::UniqueFd;

namespace {

constexpr size_t kBufferSize = 1u << 20;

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
    std::string pattern = FolderOf(target) + "/." + NameOf(target) + ".kvz-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    m_fd.reset(mkostemp(name.data(), O_CLOEXEC));
    if (!m_fd) {
        setErrorFromErrno(errno);
        return false;
    }
    m_temp = name.data();
    struct stat st;
    mode_t mode;
    if (stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(m_fd.get(), mode);
    m_buffer.reserve(kBufferSize);
    return true;
}

bool FileSink::flush()
{
    if (m_buffer.empty())
        return true;
    if (!writeAll(m_fd.get(), m_buffer.data(), m_buffer.size())) {
        setErrorFromErrno(errno);
        return false;
    }
    m_buffer.clear();
    return true;
}

bool FileSink::write(const uint8_t *data, size_t n)
{
    if (m_error || !m_fd)
        return false;
    m_offset += n;
    if (m_buffer.size() + n <= kBufferSize) {
        m_buffer.insert(m_buffer.end(), data, data + n);
        return true;
    }
    if (!flush())
        return false;
    if (n >= kBufferSize / 2) {
        if (!writeAll(m_fd.get(), data, n)) {
            setErrorFromErrno(errno);
            return false;
        }
        return true;
    }
    m_buffer.insert(m_buffer.end(), data, data + n);
    return true;
}

bool FileSink::copyFrom(int fd, uint64_t offset, uint64_t length)
{
    if (m_error || !m_fd || !flush())
        return false;
    loff_t in = loff_t(offset);
    uint64_t left = length;
    while (left) {
        ssize_t n = copy_file_range(fd, &in, m_fd.get(), nullptr, size_t(std::min<uint64_t>(left, 1u << 30)), 0);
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
                if (!writeAll(m_fd.get(), buf.data(), size_t(r))) {
                    setErrorFromErrno(errno);
                    return false;
                }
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
        left -= uint64_t(n);
    }
    m_offset += length;
    return true;
}

bool FileSink::truncateTo(uint64_t offset)
{
    if (!m_fd || !flush())
        return false;
    if (ftruncate(m_fd.get(), off_t(offset)) != 0 || lseek(m_fd.get(), off_t(offset), SEEK_SET) < 0) {
        setErrorFromErrno(errno);
        return false;
    }
    m_offset = offset;
    return true;
}

bool FileSink::commit()
{
    if (m_error || !m_fd)
        return false;
    if (!flush())
        return false;
    if (fsync(m_fd.get()) != 0) {
        setErrorFromErrno(errno);
        return false;
    }
    if (int err = m_fd.close()) {
        setErrorFromErrno(err);
        return false;
    }
    if (rename(m_temp.c_str(), m_target.c_str()) != 0) {
        setErrorFromErrno(errno);
        return false;
    }
    m_temp.clear();
    UniqueFd dir(::open(FolderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir)
        fsync(dir.get()); // the rename itself must survive a crash too
    return true;
}

void FileSink::abandon()
{
    m_fd.reset();
    if (!m_temp.empty()) {
        unlink(m_temp.c_str());
        m_temp.clear();
    }
}

} // namespace kavo::zipwrite
