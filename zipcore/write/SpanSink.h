#pragma once
// A multi-disk set on a removable volume. Each disk holds a file of the
// archive's name at the same path; disk 1 starts with the spanning signature;
// every offset in the headers is relative to its own disk and the headers
// carry the disk numbers. A disk is filled to the room its volume reports;
// then message 6 asks for the next one. A local header, a central entry and
// the end records are never split between disks.

#include "platform/core/UniqueFd.h"
#include "zipcore/write/ArchiveSink.h"
#include "zipcore/write/ZipSession.h"

#include <sys/types.h>

#include <string>

namespace kavo::zipwrite {

class SpanSink : public ArchiveSink {
public:
    explicit SpanSink(ZipSession &session) : m_session(session) {}
    ~SpanSink() override;

    // Waits for a disk (message 0 while the drive has none), erases it when
    // asked and starts disk 1.
    bool open(const std::string &target);

    bool write(const uint8_t *data, size_t n) override;
    bool keepTogether(size_t n) override;
    bool copyFrom(int fd, uint64_t offset, uint64_t length) override;
    bool truncateTo(uint64_t offset) override;
    uint32_t disk() const override { return m_disk; }
    uint64_t offset() const override { return m_written; }
    bool spanned() const override { return true; }
    bool commit() override;
    void abandon() override;

private:
    bool startDisk();
    bool nextDisk();
    bool closeDisk();
    bool writeRaw(const uint8_t *data, size_t n);

    ZipSession &m_session;
    std::string m_target;
    kavo::platform::UniqueFd m_fd;
    uint32_t m_disk = 0;
    uint64_t m_written = 0;
    uint64_t m_capacity = 0;
    // Identity of the file on the disk just finished, to tell whether the
    // disk was really changed.
    dev_t m_lastDevice = 0;
    ino_t m_lastInode = 0;
    bool m_haveLast = false;
};

// Erases the root of the removable volume holding path: its files, hidden
// ones only with hidden, and folders only with subfolders. Never touches a
// volume that is not removable.
bool wipeRemovableVolume(const std::string &path, bool subfolders, bool hidden);

} // namespace kavo::zipwrite
