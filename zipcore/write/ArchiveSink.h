#pragma once
// Where the bytes of a new archive go.
//
// FileSink writes a file without a name in the archive's folder and, on
// commit, flushes it to the disk and renames it over the archive, so the old
// archive stays as it was until the new one is complete, and a process
// killed on the way leaves nothing behind. SpanSink (SpanSink.h) writes a
// multi-disk set on removable volumes.

#include "platform/core/PendingFile.h"
#include "platform/core/UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kavo::zipwrite {

class ArchiveSink {
public:
    virtual ~ArchiveSink() = default;

    virtual bool write(const uint8_t *data, size_t n) = 0;
    template <typename V> bool write(const V &bytes) { return write(bytes.data(), bytes.size()); }
    // Makes sure the next n bytes land on one disk (moving to the next disk
    // when they would not fit on this one).
    virtual bool keepTogether(size_t n) = 0;
    // Copies bytes of another file (an existing archive's members).
    virtual bool copyFrom(int fd, uint64_t offset, uint64_t length) = 0;
    // Drops what was written after a position of the current disk.
    virtual bool truncateTo(uint64_t offset) = 0;

    virtual uint32_t disk() const = 0;     // 0-based
    virtual uint64_t offset() const = 0;   // on the current disk
    virtual bool spanned() const { return false; }

    // Makes the archive permanent; false (error() set) when that fails.
    virtual bool commit() = 0;
    // Removes what was written; the old archive, if any, stays.
    virtual void abandon() = 0;

    int32_t error() const { return m_error; }

protected:
    void setErrorFromErrno(int err);
    int32_t m_error = 0;
};

class FileSink : public ArchiveSink {
public:
    FileSink() = default;
    ~FileSink() override;

    // Creates the new archive's file, still without a name, in target's
    // folder. It takes the old one's permissions when it replaces one.
    bool open(const std::string &target);

    bool write(const uint8_t *data, size_t n) override;
    bool keepTogether(size_t) override { return true; }
    bool copyFrom(int fd, uint64_t offset, uint64_t length) override;
    bool truncateTo(uint64_t offset) override;
    uint32_t disk() const override { return 0; }
    uint64_t offset() const override { return m_offset; }
    bool commit() override;
    void abandon() override;

private:
    bool flush();
    void wrote(uint64_t bytes);

    std::string m_target;
    kavo::platform::UniqueFd m_folder;
    kavo::platform::PendingFile m_file;
    uint64_t m_offset = 0;
    uint64_t m_written = 0;         // bytes handed to the file so far
    uint64_t m_writebackFrom = 0;   // where the disk's writing was last started
    std::vector<uint8_t> m_buffer;
};

} // namespace kavo::zipwrite
