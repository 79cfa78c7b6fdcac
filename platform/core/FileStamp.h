#pragma once
// What a list of files shows of one path, from one stat: whether it is
// there, whether it is a folder, its size and its modification time.
// Plain C++ and POSIX, no Qt; no time-zone lookup.

#include <cstdint>
#include <string>
#include <string_view>

namespace kavo::platform {

struct FileStamp {
    bool exists = false;   // links followed: a broken link is not there
    bool folder = false;
    int64_t size = 0;      // 0 for anything but a regular file
    int64_t modified = 0;  // seconds since 1970, UTC
};

FileStamp ReadFileStamp(const std::string &path);

// Stamps of many paths, most of them in the same folders: the folder of the
// last path stays open and its files are looked up in it by name, rather
// than each path being walked from the root again.
class TFileStamps {
public:
    TFileStamps() = default;
    ~TFileStamps();
    TFileStamps(const TFileStamps &) = delete;
    TFileStamps &operator=(const TFileStamps &) = delete;

    FileStamp Read(std::string_view path);

private:
    std::string m_folder;
    int m_folderFd = -1;
};

} // namespace kavo::platform
