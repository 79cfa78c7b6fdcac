/*
 * Maps a disk number to an open archive file. SingleDisk has only disk 0. SplitFileSet returns the
 * last disk it was given, and opens each earlier disk on first use from a sibling path built from
 * the last disk's name. Opened siblings stay cached in m_disks; once the cap of opens is reached,
 * every cached disk is closed before the next open. A pointer from an earlier disk() call may
 * therefore no longer be valid.
 */
#include "zipcore/DiskSet.h"

#include "engine/EngineContract.h"

#include <cstdio>
#include <unistd.h>

namespace kavo::zip {

using namespace kavo::engine;

const ArchiveFile *SingleDisk::disk(uint32_t k, int32_t &err)
{
    if (k != 0) {
        err = kErrBadCentralDir;
        return nullptr;
    }
    return m_file.get();
}

SplitFileSet::SplitFileSet(std::shared_ptr<const ArchiveFile> lastDisk, uint32_t count)
    : m_last(std::move(lastDisk)), m_count(count)
{
    m_disks.resize(count);
}

std::string SplitFileSet::siblingPath(const std::string &lastPath, uint32_t k)
{
    const size_t dot = lastPath.rfind('.');
    const size_t slash = lastPath.rfind('/');
    // The extension is cut only when the last dot follows the last slash, so "dir.v1/archive"
    // keeps its whole name as the stem.
    std::string stem = (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                           ? lastPath.substr(0, dot)
                           : lastPath;
    char ext[16];
    // k is 0-based and sibling numbers start at 1, so disk 0 becomes stem.z01.
    snprintf(ext, sizeof ext, ".z%02u", k + 1);
    std::string lower = stem + ext;
    if (access(lower.c_str(), F_OK) == 0)
        return lower;
    snprintf(ext, sizeof ext, ".Z%02u", k + 1);
    std::string upper = stem + ext;
    if (access(upper.c_str(), F_OK) == 0)
        return upper;
    // When neither case exists, the lower-case path is returned and the later open reports it.
    return lower;
}

bool SplitFileSet::siblingsExist(const std::string &lastPath, uint32_t count)
{
    for (uint32_t k = 0; k + 1 < count; ++k)
        if (access(siblingPath(lastPath, k).c_str(), R_OK) != 0)
            return false;
    return true;
}

const ArchiveFile *SplitFileSet::disk(uint32_t k, int32_t &err)
{
    if (k >= m_count) {
        err = kErrBadCentralDir;
        return nullptr;
    }
    // The last disk is already open and never counts toward the cap.
    if (k + 1 == m_count)
        return m_last.get();
    if (!m_disks[k]) {
        // Each open disk holds a descriptor, and a set may have hundreds of
        // disks: keep only a few open (callers hold one disk at a time).
        if (m_open >= kMaxOpenDisks) {
            for (auto &d : m_disks)
                d.reset();
            m_open = 0;
        }
        ++m_open;
        int sysErr = 0;
        m_disks[k] = ArchiveFile::open(siblingPath(m_last->path(), k), sysErr);
        if (!m_disks[k]) {
            err = kErrDiskMissing;
            return nullptr;
        }
    }
    return m_disks[k].get();
}

} // namespace kavo::zip
