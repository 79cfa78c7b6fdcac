#include "zipcore/unzip/StoredCopy.h"

#include "engine/EngineContract.h"
#include "zipcore/Crc32.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace kavo::unzip {

using namespace kavo::engine;

namespace {

// Progress and a cancel are heard between stretches of this size.
constexpr uint64_t kStretch = 8u << 20;
// The CRC reads the archive in pieces that stay in the cache.
constexpr size_t kCrcPiece = 256 * 1024;

// File systems whose copy_file_range shares blocks instead of copying them.
constexpr long kXfs = 0x58465342, kBtrfs = 0x9123683e, kBcachefs = 0xca451a4e;

bool blocksCanBeShared(const StoredCopyJob &job)
{
    struct stat from {}, to {};
    struct statfs fs {};
    if (fstat(job.from, &from) != 0 || fstat(job.to, &to) != 0 || fstatfs(job.to, &fs) != 0)
        return false;
    if (from.st_dev != to.st_dev || from.st_blksize <= 0)
        return false;
    if (fs.f_type != kXfs && fs.f_type != kBtrfs && fs.f_type != kBcachefs)
        return false;
    return job.offset % static_cast<uint64_t>(from.st_blksize) == 0;
}

bool destinationError(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EIO;
}

// Continues crc over [at, at + length) of the archive; false when it is shorter now.
bool crcOfArchive(int fd, uint64_t at, uint64_t length, uint8_t *buffer, uint32_t &crc)
{
    while (length) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(kCrcPiece, length));
        const ssize_t got = pread(fd, buffer, want, static_cast<off_t>(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        crc = zip::crc32(crc, buffer, static_cast<size_t>(got));
        at += static_cast<uint64_t>(got);
        length -= static_cast<uint64_t>(got);
    }
    return true;
}

} // namespace

bool copyStored(const StoredCopyJob &job, int32_t &err, uint32_t &crc)
{
    if (!blocksCanBeShared(job))
        return false;
    const std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kCrcPiece]);
    if (!buffer)
        return false;
    loff_t from = static_cast<loff_t>(job.offset);
    uint64_t done = 0;
    uint32_t sum = 0;
    int lastPercent = -1;
    while (done < job.length) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(kStretch, job.length - done));
        const ssize_t n = copy_file_range(job.from, &from, job.to, nullptr, want, 0);
        if (n < 0) {
            const int error = errno;
            if (error == EINTR)
                continue;
            // Refused before anything was written (a file system that shares
            // blocks only between some files): the caller copies through a buffer.
            if (done == 0 && (error == EXDEV || error == EINVAL || error == EOPNOTSUPP || error == ENOSYS))
                return false;
            err = destinationError(error) ? kErrWrite : kErrBadData;
            return true;
        }
        if (n == 0) {
            err = kErrBadData; // the archive ends before the member does: it shrank
            return true;
        }
        if (!crcOfArchive(job.from, job.offset + done, static_cast<uint64_t>(n), buffer.get(), sum)) {
            err = kErrBadData;
            return true;
        }
        done += static_cast<uint64_t>(n);
        const int percent = static_cast<int>(done * 100 / job.length);
        if (job.progress && percent != lastPercent) {
            lastPercent = percent;
            if (job.progress(percent)) {
                err = kErrCancelled;
                return true;
            }
        }
    }
    crc = sum;
    err = kOk;
    return true;
}

} // namespace kavo::unzip
