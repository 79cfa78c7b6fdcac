#pragma once
// File attributes as an attribute word with the customary FILE_ATTRIBUTE_*
// values (DESIGN.md section 3).  Plain C++ and POSIX, no Qt: the engines use it too.
//   FILE_ATTRIBUTE_READONLY  the owner has no write permission (S_IWUSR clear)
//   FILE_ATTRIBUTE_HIDDEN    the name starts with a dot ("." and ".." excluded)
//   FILE_ATTRIBUTE_DIRECTORY a directory
//   FILE_ATTRIBUTE_SYSTEM    devices, fifos and sockets
//   FILE_ATTRIBUTE_ARCHIVE   always set for regular files, so a read-only file
//                            reads above 32 and a writable one at 32 or less
//                            (the archive note's acknowledgement rides on this)
//   FILE_ATTRIBUTE_NORMAL    never returned (it stands for "no other bit", and a
//                            regular file always has ARCHIVE)
// Symbolic links are followed; a broken link reads as a file without the
// archive bit.  GetFileAttrs returns INVALID_FILE_ATTRIBUTES when the path does
// not exist.

#include <cstdint>
#include <string>

namespace kavo::platform {

constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x01;
constexpr uint32_t FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr uint32_t FILE_ATTRIBUTE_SYSTEM = 0x04;
constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr uint32_t FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr uint32_t INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

uint32_t GetFileAttrs(const std::string &path);

// Applies READONLY: set removes every write permission bit (u, g, o), clear adds
// the owner's write bit (group/other bits follow the umask, as a fresh file
// would).  HIDDEN, ARCHIVE, SYSTEM, DIRECTORY cannot be changed by attributes on
// Linux and are ignored.  Returns false (errno set) when the path does not exist
// or chmod fails.
bool SetFileAttrs(const std::string &path, uint32_t attrs);

// Size in bytes of the file (symlinks followed); -1 when it does not exist, 0
// when it is not a regular file (a folder, a device).  Nothing is opened or
// changed, so a read-only file stays as it is.
int64_t FileSizeOf(const std::string &path);

} // namespace kavo::platform
