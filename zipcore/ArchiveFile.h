#pragma once
// An archive file (or one disk of a set), read with pread, with the identity
// (device, inode, size, modification time) that caches are keyed by.
//
// Another program may shrink or rewrite the file while it is read. Through a
// memory map, touching a page past the new end kills the process (SIGBUS);
// a read comes up short instead, which the callers report as a damaged or
// changed archive. Reads copy from the page cache, a small cost next to
// inflating what they read.
#include "platform/core/UniqueFd.h"

#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>

namespace kavo::zip {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    uint64_t size = 0;
    int64_t mtimeNs = 0;
    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

// Identity of the file at path; false when it cannot be stat'ed.
bool fileIdentity(const std::string &path, FileIdentity &id);

class ArchiveFile {
public:
    // Opens path; on failure returns null and sets err to errno.
    static std::unique_ptr<ArchiveFile> open(const std::string &path, int &err);
    ArchiveFile(const ArchiveFile &) = delete;
    ArchiveFile &operator=(const ArchiveFile &) = delete;

    // The size when opened: every offset is checked against it.
    uint64_t size() const { return m_size; }
    const FileIdentity &identity() const { return m_identity; }
    const std::string &path() const { return m_path; }
    // For copy_file_range; every other read goes through read().
    int fd() const { return m_fd.get(); }

    // Reads exactly n bytes at offset; false when the file is shorter now
    // than offset + n, or cannot be read.
    bool read(uint64_t offset, void *out, size_t n) const;

private:
    ArchiveFile() = default;
    kavo::platform::UniqueFd m_fd;
    uint64_t m_size = 0;
    FileIdentity m_identity;
    std::string m_path;
};

} // namespace kavo::zip
