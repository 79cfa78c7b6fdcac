#pragma once
// What a list of files shows of one path, from one stat: whether it is
// there, whether it is a folder, its size and its modification time.
// Plain C++ and POSIX, no Qt; no time-zone lookup.

#include <cstdint>
#include <string>

namespace kavo::platform {

struct FileStamp {
    bool exists = false;   // links followed: a broken link is not there
    bool folder = false;
    int64_t size = 0;      // 0 for anything but a regular file
    int64_t modified = 0;  // seconds since 1970, UTC
};

FileStamp ReadFileStamp(const std::string &path);

} // namespace kavo::platform
