#pragma once
// The disks of an archive. A plain archive is one disk; a multi-disk set is
// several, numbered from 0, the last holding the central directory's end.
//
// SingleDisk serves a plain archive; SplitFileSet serves a split set kept as
// files side by side (name.z01, name.z02, ..., name.zip, as Info-ZIP and
// 7-Zip write them). The unzip library adds a set that asks the user to
// insert disks of a removable volume.
#include "zipcore/ArchiveFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kavo::zip {

class DiskSet {
public:
    virtual ~DiskSet() = default;
    virtual uint32_t count() const = 0;
    // Disk k (0-based); null with err set (an EngineError) when it cannot be had.
    virtual const ArchiveFile *disk(uint32_t k, int32_t &err) = 0;
    // False while the set may still prompt: the answer of a prompt can cancel.
    virtual bool cancelled() const { return false; }
};

class SingleDisk : public DiskSet {
public:
    explicit SingleDisk(std::shared_ptr<const ArchiveFile> file) : m_file(std::move(file)) {}
    uint32_t count() const override { return 1; }
    const ArchiveFile *disk(uint32_t k, int32_t &err) override;

private:
    std::shared_ptr<const ArchiveFile> m_file;
};

// lastDisk is the file holding the end record; disks 0..count-2 are its
// siblings with the extensions .z01, .z02, ... (or .Z01 ...).
class SplitFileSet : public DiskSet {
public:
    SplitFileSet(std::shared_ptr<const ArchiveFile> lastDisk, uint32_t count);
    uint32_t count() const override { return m_count; }
    const ArchiveFile *disk(uint32_t k, int32_t &err) override;

    // Path of disk k's sibling file (k < count-1), whichever case exists.
    static std::string siblingPath(const std::string &lastPath, uint32_t k);
    static bool siblingsExist(const std::string &lastPath, uint32_t count);

private:
    std::shared_ptr<const ArchiveFile> m_last;
    uint32_t m_count;
    std::vector<std::unique_ptr<ArchiveFile>> m_disks;
    static constexpr uint32_t kMaxOpenDisks = 16;
    uint32_t m_open = 0;
};

} // namespace kavo::zip
