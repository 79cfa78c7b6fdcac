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
    std::shared_ptr<const zip::MappedFile> last; // the file named by the caller
    std::unique_ptr<zip::DiskSet> disks;
    std::unique_ptr<zip::CentralDirectory> dir;
    size_t cursor = 0;       // next member for uaNextItem
    bool prompted = false;   // a multi-disk set on a removable volume (disks are asked for)
};

// The archive at path, from the cache or freshly opened (prompting for the
// last disk of a multi-disk set on a removable volume). Returns an EngineError.
int32_t openArchive(const char *path, Session &session, std::shared_ptr<Archive> &out);

// Drops the cached archive at path (all when path is null).
void forgetArchive(const char *path);

} // namespace kavo::unzip
