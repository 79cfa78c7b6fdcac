#pragma once
// A read-only memory map of a whole file, with the identity (device, inode,
// size, modification time) that caches are keyed by.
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

class MappedFile {
public:
    // Maps path; on failure returns null and sets err to errno.
    static std::unique_ptr<MappedFile> open(const std::string &path, int &err);
    ~MappedFile();
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    const uint8_t *data() const { return m_data; }
    uint64_t size() const { return m_size; }
    const FileIdentity &identity() const { return m_identity; }
    const std::string &path() const { return m_path; }

    // Tells the kernel a range will be read soon, sequentially.
    void willNeed(uint64_t offset, uint64_t length) const;
    // Drops the pages of a range from this process's resident set (they stay
    // in the page cache), so reading a large archive keeps memory bounded.
    void release(uint64_t offset, uint64_t length) const;

private:
    MappedFile() = default;
    const uint8_t *m_data = nullptr;
    uint64_t m_size = 0;
    FileIdentity m_identity;
    std::string m_path;
};

} // namespace kavo::zip
