// Multi-disk sets on removable volumes (see SpanSink.h).
#include "zipcore/write/SpanSink.h"

#include "platform/core/PathUtil.h"
#include "platform/core/Volumes.h"
#include "zipcore/write/WriteErrors.h"
#include "zipcore/ByteOrder.h"
#include "zipcore/Format.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <vector>

namespace kavo::zipwrite {

using namespace kavo::engine;
namespace plat = kavo::platform;

namespace {

// A disk needs room for more than a header or two to be worth using.
constexpr uint64_t kMinimumDiskRoom = 1024;

// Returns true when remove_all reports no error. A path that no longer exists also returns true,
// because remove_all does not treat that as an error.
bool removeTree(const std::string &path)
{
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    return !ec;
}

// Also succeeds when create_directories reports an error but the folder is a directory anyway, for
// example when it was created in the meantime.
bool makeFolders(const std::string &folder)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return !ec || std::filesystem::is_directory(folder);
}

} // namespace

// Only the volume's top folder is listed. An empty root, "/", or a drive that is not removable is
// refused before anything is opened. A failed removal makes the result false, but the loop still
// goes on to the remaining entries.
bool wipeRemovableVolume(const std::string &path, bool subfolders, bool hidden)
{
    std::string root = plat::RemovableVolumeRoot(path);
    if (root.empty() || root == "/" || plat::GetDriveKind(root) != plat::DRIVE_REMOVABLE)
        return false;
    DIR *d = opendir(root.c_str());
    if (!d)
        return false;
    bool ok = true;
    while (dirent *e = readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..")
            continue;
        // A leading dot is what marks an entry as hidden here.
        if (n[0] == '.' && !hidden)
            continue;
        std::string p = root + "/" + n;
        struct stat st;
        // An entry that vanished between readdir and lstat is skipped and does not count as a
        // failure.
        if (lstat(p.c_str(), &st) != 0)
            continue;
        // lstat does not follow links, so a symbolic link to a folder is unlinked like a file
        // rather than emptied.
        if (S_ISDIR(st.st_mode)) {
            if (subfolders)
                ok = removeTree(p) && ok;
            continue;
        }
        ok = unlink(p.c_str()) == 0 && ok;
    }
    closedir(d);
    return ok;
}

SpanSink::~SpanSink() = default;

bool SpanSink::open(const std::string &target)
{
    // Disk numbers start at 0. The 4-byte signature written below makes m_written 4, so offsets on
    // disk 1 count it.
    m_target = target;
    m_disk = 0;
    if (!startDisk())
        return false;
    uint8_t sig[4];
    kavo::zip::store32(sig, kavo::zip::kSpanningSig);
    return writeRaw(sig, sizeof sig);
}

bool SpanSink::startDisk()
{
    // Wait for a medium, and for another one than the disk just written.
    for (;;) {
        bool ready = plat::DriveReady(m_target);
        struct stat st;
        // The disk counts as unchanged when the file at the target has the same device and inode
        // as the file closed last.
        bool sameDisk = ready && m_haveLast && stat(m_target.c_str(), &st) == 0 && st.st_dev == m_lastDevice &&
                        st.st_ino == m_lastInode;
        if (ready && !sameDisk)
            break;
        // p1 is -1 while waiting for the first disk; otherwise it is the 1-based number of the
        // disk wanted.
        int32_t p1 = m_disk == 0 ? -1 : int32_t(m_disk + 1);
        int32_t answer = m_session.ask(kMsgInsertDisk, kMbOkCancel | kMbIconAsterisk, p1, 0,
                                       "Insert a disk of the set", m_target);
        if (answer != kAnswerOk) {
            // Cancel also cancels the session. Any other answer that is not OK fails with
            // kErrDiskMissing and leaves the session running.
            m_error = answer == kAnswerCancel ? kErrCancelled : kErrDiskMissing;
            if (answer == kAnswerCancel)
                m_session.cancel();
            return false;
        }
    }
    const ZipRequest &req = m_session.request();
    if (req.wipe)
        wipeRemovableVolume(m_target, req.wipeSubfolders, req.wipeHidden);
    if (!makeFolders(plat::FolderOf(m_target))) {
        setErrorFromErrno(errno);
        return false;
    }
    // Removing the old file before opening lets its bytes count in the space measured below.
    unlink(m_target.c_str()); // its room counts as free on this disk
    m_fd.reset(::open(m_target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!m_fd) {
        setErrorFromErrno(errno);
        return false;
    }
    std::optional<plat::VolumeSpace> space = plat::QueryVolumeSpace(m_target);
    // When the space query fails, capacity is 0, which is then reported as a full disk.
    m_capacity = space ? space->available : 0;
    m_written = 0;
    if (m_capacity < kMinimumDiskRoom) {
        m_error = kErrDiskFull;
        return false;
    }
    return true;
}

bool SpanSink::closeDisk()
{
    // Closing with no open file succeeds, so commit after abandon-free paths or a repeated close
    // is harmless.
    if (!m_fd)
        return true;
    struct stat st;
    bool ok = fsync(m_fd.get()) == 0 && fstat(m_fd.get(), &st) == 0;
    if (ok) {
        m_lastDevice = st.st_dev;
        m_lastInode = st.st_ino;
        m_haveLast = true;
    }
    int err = ok ? 0 : errno;
    // The first error wins: a close error is reported only if fsync and fstat succeeded.
    if (int closeErr = m_fd.close(); closeErr && !err)
        err = closeErr;
    if (err)
        setErrorFromErrno(err);
    return !err;
}

bool SpanSink::nextDisk()
{
    if (!closeDisk())
        return false;
    // m_disk is incremented first, so the message carries the new disk's 1-based number. Any
    // answer but cancel goes on to startDisk, which keeps asking until a different medium is in
    // the drive.
    ++m_disk;
    int32_t answer = m_session.ask(kMsgContinueDisk, kMbOk | kMbIconAsterisk, int32_t(m_disk + 1), 0,
                                   "Insert the next disk", m_target);
    if (answer == kAnswerCancel) {
        m_session.cancel();
        m_error = kErrCancelled;
        return false;
    }
    return startDisk();
}

// Ignores capacity. A write of zero bytes is reported as ENOSPC, so the loop cannot spin forever.
bool SpanSink::writeRaw(const uint8_t *data, size_t n)
{
    while (n) {
        ssize_t w = ::write(m_fd.get(), data, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            setErrorFromErrno(w == 0 ? ENOSPC : errno);
            return false;
        }
        data += w;
        n -= size_t(w);
        m_written += uint64_t(w);
    }
    return true;
}

bool SpanSink::write(const uint8_t *data, size_t n)
{
    if (m_error || !m_fd)
        return false;
    while (n) {
        if (m_written >= m_capacity && !nextDisk())
            return false;
        // Example: with capacity 1000, 900 written and n = 250, 100 bytes go here. nextDisk then
        // resets m_written to 0 and the remaining 150 go to the next disk.
        size_t part = size_t(std::min<uint64_t>(n, m_capacity - m_written));
        if (!writeRaw(data, part))
            return false;
        data += part;
        n -= part;
    }
    return true;
}

bool SpanSink::keepTogether(size_t n)
{
    if (m_error || !m_fd)
        return false;
    // A record that does not fit moves to a fresh disk, even though the current disk still has
    // some room.
    if (m_written + n <= m_capacity)
        return true;
    if (!nextDisk())
        return false;
    // The record fails if it is larger than the whole new disk.
    if (n > m_capacity) {
        m_error = kErrDiskFull;
        return false;
    }
    return true;
}

bool SpanSink::copyFrom(int fd, uint64_t offset, uint64_t length)
{
    // The buffer holds at most 1 MiB. A length of 0 gives an empty buffer and no reads.
    std::vector<uint8_t> buf(size_t(std::min<uint64_t>(length, 1u << 20)));
    while (length) {
        size_t want = size_t(std::min<uint64_t>(length, buf.size()));
        ssize_t r = pread(fd, buf.data(), want, off_t(offset));
        // A read that hits end of file early counts as an unreadable old archive.
        if (r <= 0) {
            m_error = kErrOpenArchive;
            return false;
        }
        if (!write(buf.data(), size_t(r)))
            return false;
        offset += uint64_t(r);
        length -= uint64_t(r);
    }
    return true;
}

bool SpanSink::truncateTo(uint64_t offset)
{
    // The offset is relative to the current disk only, so data already on earlier disks cannot be
    // cut back.
    if (!m_fd || offset > m_written)
        return false;
    // The seek is needed so that the next write lands at the new end of the file.
    if (ftruncate(m_fd.get(), off_t(offset)) != 0 || lseek(m_fd.get(), off_t(offset), SEEK_SET) < 0) {
        setErrorFromErrno(errno);
        return false;
    }
    m_written = offset;
    return true;
}

bool SpanSink::commit()
{
    if (m_error)
        return false;
    // Only the disk still in the drive needs closing; earlier disks were closed by nextDisk.
    return closeDisk();
}

void SpanSink::abandon()
{
    // Only the disk in the drive can be cleaned up; earlier disks of a set that
    // was never finished hold parts without a directory.
    if (m_fd) {
        // The descriptor is closed before the file is unlinked.
        m_fd.reset();
        unlink(m_target.c_str());
    }
}

} // namespace kavo::zipwrite
