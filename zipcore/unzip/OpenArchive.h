#pragma once
// Opened archives, cached between calls.
//
// The parsed central directory of the last few archives stays in memory,
// keyed by path and checked against the file's device, inode, size and
// modification time on every call, so that listing N members and extracting
// them one call each costs O(N) in all, not O(N^2).
#include "zipcore/CentralDirectory.h"
#include "zipcore/DiskSet.h"
#include "zipcore/unzip/Session.h"

#include <memory>
#include <string>

namespace kavo::unzip {

struct Archive {
    std::string path;
    zip::FileIdentity identity;
    std::shared_ptr<const zip::ArchiveFile> last; // the file named by the caller
    std::unique_ptr<zip::DiskSet> disks;
    std::unique_ptr<zip::CentralDirectory> dir;
    size_t cursor = 0;       // next member for uaNextItem
    bool prompted = false;   // a multi-disk set on a removable volume (disks are asked for)
    int64_t checkedAtNs = 0; // monotonic time of the last identity check
};

// The archive at path, from the cache or freshly opened (prompting for the
// last disk of a multi-disk set on a removable volume). Returns an EngineError.
// The cached entry is checked against the file on every call, except that
// calls which only read member records (recordOnly) trust a check made less
// than kRecheckInterval ago: listing 100,000 members then costs no stat each.
int32_t openArchive(const char *path, Session &session, std::shared_ptr<Archive> &out, bool recordOnly = false);

inline constexpr int64_t kRecheckIntervalNs = 50'000'000;

// Drops the cached archive at path (all when path is null).
void forgetArchive(const char *path);

} // namespace kavo::unzip
