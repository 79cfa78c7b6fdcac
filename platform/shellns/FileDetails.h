#pragma once
// Size and modification time of a file for a folder listing.

#include <cstdint>
#include <ctime>
#include <string>

namespace kavo::shellns {

struct FileDetails {
    bool exists = false;    // the path names something (a broken link too)
    bool readable = false;  // a regular file (links followed) this user may read
    std::string typeName;   // shared-mime-info description; empty when nothing exists
    int64_t size = 0;
    time_t modified = 0;
    int32_t modifiedNanoseconds = 0;
};

// Reads what a listing shows of `path` with one stat.  Size and modified are
// set only for a readable regular file: folders, devices, pipes, sockets and
// unreadable files have none.
FileDetails ReadFileDetails(const std::string &path);

} // namespace kavo::shellns
