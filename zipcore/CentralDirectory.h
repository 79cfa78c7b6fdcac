#pragma once
// Reading an archive's central directory.
//
// The directory is read into memory whole and parsed in place (one pass, no
// allocation per member: names that need no conversion are views into the
// copy, converted ones share one arena). Offsets, sizes and counts are taken
// from the ZIP64 records wherever the classic fields say so. A prefix before
// the archive (a self-extractor) is detected by comparing where the directory
// ends with where the end record says it should, and every offset is shifted
// by it.
//
// Both libraries use it: the unzip library for listing and extraction, the
// zip library to read an archive it updates.
#include "zipcore/DiskSet.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kavo::zip {

struct EndRecord {
    uint64_t eocdPos = 0;      // position of the classic end record on the last disk
    uint32_t thisDisk = 0;     // number of the last disk (0 for a plain archive)
    uint32_t cdDisk = 0;       // disk where the directory starts
    uint64_t entries = 0;      // total member count
    uint64_t entriesOnDisk = 0; // members on the last disk (written; the reader goes by the total)
    uint64_t eocd64Pos = 0;    // where the writer puts the ZIP64 end record on the last disk
    uint64_t cdSize = 0;
    uint64_t cdOffset = 0;     // as recorded (before the prefix shift)
    int64_t prefix = 0;        // bytes before the archive proper (self-extractor), plain archives only
    bool zip64 = false;
    std::string comment;       // raw bytes of the archive comment
    uint32_t diskCount() const { return thisDisk + 1; }
};

// Finds and checks the end records in the last disk. Returns an EngineError.
int32_t findEndRecord(const ArchiveFile &lastDisk, EndRecord &end);

struct Entry {
    uint64_t compressedSize = 0;   // as stored (encryption overhead included)
    uint64_t uncompressedSize = 0;
    uint64_t localOffset = 0;      // on diskStart, prefix applied
    int64_t mtime = 0;             // UTC seconds: the 0x5455 time when present, else the DOS time
    uint32_t crc = 0;
    uint32_t externalAttr = 0;
    uint32_t diskStart = 0;
    uint32_t cdOffset = 0;         // of this record in the directory bytes (record())
    uint32_t nameOffset = 0;       // in the directory bytes or in the name arena
    uint32_t shownOffset = 0;      // in the name arena, when the name is kept as bytes
    uint32_t shownLength = 0;
    uint32_t uid = 0, gid = 0;
    uint16_t nameLength = 0;
    uint16_t versionMadeBy = 0;
    uint16_t versionNeeded = 0;
    uint16_t flags = 0;
    uint16_t method = 0;           // the real method (from the AES extra for method 99)
    uint16_t rawMethod = 0;        // the header's method field
    uint16_t internalAttr = 0;
    uint16_t dosTime = 0, dosDate = 0;
    uint8_t aesStrength = 0;       // 0 when not AES; 1, 2, 3 = 128, 192, 256 bits
    uint8_t aesVersion = 0;        // 1 = AE-1, 2 = AE-2
    bool nameInArena = false;
    bool utf8Name = false;
    bool nameAsBytes = false;      // a Unix name that is not UTF-8: name() is its bytes
    bool zip64 = false;
    bool hasOwner = false;
    bool hasUnixTime = false;

    uint8_t host() const { return static_cast<uint8_t>(versionMadeBy >> 8); }
    bool encrypted() const { return flags & 0x0001; }
    // Unix st_mode from the high 16 bits of the external attributes when the
    // host stores one, else 0.
    uint32_t unixMode() const;
    bool isDirectory(std::string_view name) const;
    bool isSymlink() const;
};

class CentralDirectory {
public:
    // Reads the directory described by end from the disks. Returns an
    // EngineError; on success out holds the directory.
    static int32_t read(DiskSet &disks, const EndRecord &end, std::unique_ptr<CentralDirectory> &out);

    size_t size() const { return m_entries.size(); }
    const Entry &operator[](size_t i) const { return m_entries[i]; }
    const std::vector<Entry> &entries() const { return m_entries; }
    // The name files are made and found under: decoded UTF-8, or the bytes
    // of a Unix name that is not UTF-8 (nameAsBytes).
    std::string_view name(size_t i) const
    {
        const Entry &e = m_entries[i];
        const char *base = e.nameInArena ? m_arena.data() : reinterpret_cast<const char *>(m_cd);
        return {base + e.nameOffset, e.nameLength};
    }
    // The name as the list shows it: always UTF-8, with U+FFFD for the bytes
    // of a name kept as bytes that are not.
    std::string_view shownName(size_t i) const
    {
        const Entry &e = m_entries[i];
        return e.nameAsBytes ? std::string_view(m_arena.data() + e.shownOffset, e.shownLength) : name(i);
    }
    // The raw central header of member i (fixed part, name, extra, comment).
    const uint8_t *record(size_t i) const { return m_cd + m_entries[i].cdOffset; }
    size_t recordSize(size_t i) const;
    const EndRecord &end() const { return m_end; }

    // Whether member i's data, length bytes from dataOffset on its first disk
    // (diskSize bytes long), lies in the archive and ends before the next
    // member's local header or the directory, whatever the reader or writer:
    // members that share data (zip bombs that reuse it) are refused.
    // Returns kOk, kErrBadData (past the end: truncated) or kErrOverlap.
    // Data that runs past the end of a disk of a set goes on at the start of
    // the next one, up to continuationLimit of that disk.
    int32_t checkDataRange(size_t i, uint64_t dataOffset, uint64_t length, uint64_t diskSize) const;
    // Where data continued from an earlier disk must stop on disk k: its
    // first local header, or the directory; UINT64_MAX when neither is there.
    uint64_t continuationLimit(uint32_t disk) const;

private:
    void computeLimits() const;

    EndRecord m_end;
    const uint8_t *m_cd = nullptr;
    uint64_t m_cdSize = 0;
    std::vector<uint8_t> m_ownedCd; // the directory's bytes
    std::vector<Entry> m_entries;
    std::string m_arena;
    // Computed once for all members, in file order: a member's data may end
    // at most where the next one on its disk begins (UINT64_MAX: at the disk's end).
    mutable std::vector<uint64_t> m_limits;
    mutable std::vector<uint64_t> m_firstOnDisk; // per disk of a set, for continuationLimit
};

struct LocalHeader {
    uint64_t dataOffset = 0; // on the member's disk
    uint16_t time = 0;       // DOS time (the check byte of traditional encryption may come from it)
    uint16_t nameLength = 0, extraLength = 0;
};

// Reads the local header of e from its disk. False with err set (an
// EngineError) when the signature is wrong, the header does not lie inside the
// disk, or the file has shrunk since it was opened.
bool locateData(const ArchiveFile &disk, const Entry &e, LocalHeader &local, int32_t &err);

} // namespace kavo::zip
