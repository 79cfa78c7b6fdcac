/*
 * Finds the end records in the last disk, copies the central directory (possibly spread over
 * several disks) into one buffer, and parses each central header into an Entry. Sizes, offsets,
 * times, owner, AES method and name encoding are resolved from the extra fields. findEndRecord
 * runs first; its EndRecord, with the detected prefix, feeds CentralDirectory::read.
 * checkDataRange and continuationLimit build per-member limits from the members sorted by disk and
 * offset on their first call, and locateData reads a local header to find where a member's data
 * begins.
 */
#include "zipcore/CentralDirectory.h"

#include "engine/EngineContract.h"
#include "zipcore/ByteOrder.h"
#include "zipcore/DosTime.h"
#include "zipcore/Extras.h"
#include "zipcore/Format.h"
#include "zipcore/NameCodec.h"

#include <algorithm>
#include <numeric>
#include <sys/stat.h>

namespace kavo::zip {

using namespace kavo::engine;

namespace {

// Position of the classic end record, or -1. Prefers a record whose comment
// reaches exactly to the end of the file, so that a comment holding the
// signature does not fool the search.
int64_t findEocd(const uint8_t *data, uint64_t size)
{
    // A file shorter than one end record cannot hold one.
    if (size < kEndOfCentralDirSize)
        return -1;
    const uint64_t last = size - kEndOfCentralDirSize;
    // The comment is at most kMaxCommentSize bytes, so a record can start no earlier than that
    // before the last possible position; small files are scanned from 0.
    const uint64_t first = last > kMaxCommentSize ? last - kMaxCommentSize : 0;
    int64_t loose = -1;
    // Counts down from last to first inclusive, nearest the end first; the post-decrement in the
    // test avoids wrapping below zero when first is 0.
    for (uint64_t pos = last + 1; pos-- > first;) {
        // The one-byte test rejects most positions before the four-byte load.
        if (data[pos] != 'P' || load32(data + pos) != kEndOfCentralDirSig)
            continue;
        const uint64_t room = size - pos - kEndOfCentralDirSize; // what follows the record
        const uint16_t commentLength = load16(data + pos + eocd::kCommentLength);
        if (commentLength == room)
            return static_cast<int64_t>(pos);
        // A comment shorter than what follows leaves stray bytes after it; the highest such record
        // is kept as a fallback in case no exact fit exists.
        if (commentLength < room && loose < 0)
            loose = static_cast<int64_t>(pos);
    }
    return loose;
}

} // namespace

int32_t findEndRecord(const ArchiveFile &lastDisk, EndRecord &end)
{
    const uint64_t size = lastDisk.size();
    // The end record and its comment lie in the last 64 KiB.
    std::vector<uint8_t> tail(static_cast<size_t>(std::min<uint64_t>(size, kEndOfCentralDirSize + kMaxCommentSize)));
    // Zero when the whole file fits in the tail buffer.
    const uint64_t tailStart = size - tail.size();
    // The size was taken at open, so a failed read means the file cannot be read or has shrunk.
    if (!lastDisk.read(tailStart, tail.data(), tail.size()))
        return kErrOpenArchive;
    const int64_t found = findEocd(tail.data(), tail.size());
    if (found < 0)
        return kErrNotZip;
    const uint8_t *e = tail.data() + found;
    const uint64_t pos = tailStart + static_cast<uint64_t>(found);
    end = EndRecord{};
    end.eocdPos = pos;
    end.thisDisk = load16(e + eocd::kThisDisk);
    end.cdDisk = load16(e + eocd::kCdDisk);
    end.entries = load16(e + eocd::kEntriesTotal);
    end.cdSize = load32(e + eocd::kCdSize);
    end.cdOffset = load32(e + eocd::kCdOffset);
    const uint16_t commentLength = load16(e + eocd::kCommentLength);
    // Clamped to the bytes that actually follow the record in the file.
    end.comment.assign(reinterpret_cast<const char *>(e + kEndOfCentralDirSize),
                       std::min<uint64_t>(commentLength, size - pos - kEndOfCentralDirSize));

    // Stays at the classic record unless a ZIP64 end record is found, which then marks the
    // directory's end.
    uint64_t cdEndPos = pos; // where the directory actually ends on this disk
    uint8_t loc[kZip64LocatorSize];
    // The ZIP64 locator sits immediately before the classic end record.
    if (pos >= kZip64LocatorSize && lastDisk.read(pos - kZip64LocatorSize, loc, sizeof loc) &&
        load32(loc) == kZip64LocatorSig) {
        const uint64_t recorded = load64(loc + loc64::kEocd64Offset);
        // The record normally sits just before the locator; with a prefix the
        // recorded offset is off by the prefix, so look there first.
        const uint64_t locPos = pos - kZip64LocatorSize;
        uint8_t z[kZip64EndOfCentralDirSize];
        // A candidate must fit entirely before the locator, be readable and carry the ZIP64 end
        // signature.
        auto recordAt = [&](uint64_t at) {
            return locPos - at >= kZip64EndOfCentralDirSize && lastDisk.read(at, z, sizeof z) &&
                   load32(z) == kZip64EndOfCentralDirSig;
        };
        uint64_t at = UINT64_MAX;
        if (locPos >= kZip64EndOfCentralDirSize && recordAt(locPos - kZip64EndOfCentralDirSize))
            at = locPos - kZip64EndOfCentralDirSize;
        else if (recorded <= locPos && recordAt(recorded))
            at = recorded;
        // A locator without a readable ZIP64 end record makes the archive unusable.
        if (at == UINT64_MAX)
            return kErrBadCentralDir;
        end.zip64 = true;
        end.thisDisk = load32(z + eocd64::kThisDisk);
        end.cdDisk = load32(z + eocd64::kCdDisk);
        end.entries = load64(z + eocd64::kEntriesTotal);
        end.cdSize = load64(z + eocd64::kCdSize);
        end.cdOffset = load64(z + eocd64::kCdOffset);
        cdEndPos = at;
    }
    // The directory cannot start on a later disk than the last, and disk numbers must fit the
    // 16-bit fields of the classic records.
    if (end.cdDisk > end.thisDisk || end.thisDisk > 65535)
        return kErrBadCentralDir;
    if (end.thisDisk == 0) {
        // For example, cdEndPos 1000, cdOffset 600 and cdSize 300 give a prefix of 100: the
        // directory really lies at 700..1000.
        if (end.cdOffset > cdEndPos || end.cdSize > cdEndPos - end.cdOffset)
            return kErrBadCentralDir; // truncated: the directory cannot fit before its end record
        end.prefix = static_cast<int64_t>(cdEndPos - (end.cdOffset + end.cdSize));
    }
    // Each record takes at least 46 bytes: a larger count is a lie.
    if (end.entries > end.cdSize / kCentralHeaderSize)
        return kErrBadCentralDir;
    return kOk;
}

uint32_t Entry::unixMode() const
{
    // Unix and macOS hosts always store the mode in the high 16 bits; DOS, NTFS and VFAT hosts
    // only when those bits are non-zero.
    const uint8_t h = host();
    if (h == kHostUnix || h == kHostOsx || ((h == kHostNtfs || h == kHostVfat || h == kHostMsDos) && (externalAttr >> 16)))
        return externalAttr >> 16;
    return 0;
}

bool Entry::isDirectory(std::string_view name) const
{
    // A trailing slash decides first; then the Unix mode; only without one are the DOS directory
    // bit and a zero size used.
    if (!name.empty() && name.back() == '/')
        return true;
    const uint32_t mode = unixMode();
    if (mode)
        return S_ISDIR(mode);
    return (externalAttr & kDosDirectory) && uncompressedSize == 0;
}

bool Entry::isSymlink() const
{
    const uint32_t mode = unixMode();
    return mode && S_ISLNK(mode);
}

int32_t CentralDirectory::read(DiskSet &disks, const EndRecord &end, std::unique_ptr<CentralDirectory> &out)
{
    auto dir = std::unique_ptr<CentralDirectory>(new CentralDirectory);
    dir->m_end = end;
    int32_t err = kOk;
    const ArchiveFile *first = disks.disk(end.cdDisk, err);
    if (!first)
        return err;
    // The prefix is 0 for disk sets, so only single files are shifted.
    const uint64_t start = end.cdOffset + static_cast<uint64_t>(end.prefix);
    if (start > first->size())
        return kErrBadCentralDir;
    if (end.cdSize > UINT32_MAX)
        return kErrBadCentralDir; // offsets of records are 32-bit
    // The directory is copied: names and records stay readable whatever
    // happens to the file (shrunk by another program, a disk taken out of the
    // drive). It may continue on the following disks of a set.
    uint64_t need = end.cdSize;
    uint64_t from = start;
    const ArchiveFile *d = first;
    uint32_t k = end.cdDisk;
    while (need) {
        // Takes what remains on the current disk: from start on the first, from 0 on each
        // following one.
        const uint64_t take = std::min(need, d->size() - from);
        const size_t have = dir->m_ownedCd.size();
        dir->m_ownedCd.resize(have + static_cast<size_t>(take));
        if (!d->read(from, dir->m_ownedCd.data() + have, static_cast<size_t>(take)))
            return kErrBadCentralDir;
        need -= take;
        if (!need)
            break;
        // Running past the last disk means the recorded size is larger than the directory bytes
        // the disks hold.
        if (++k >= disks.count())
            return kErrBadCentralDir;
        d = disks.disk(k, err);
        if (!d)
            return err;
        from = 0;
    }
    // m_cd and all name offsets point into m_ownedCd, which must not be resized afterwards.
    dir->m_cd = dir->m_ownedCd.data();
    dir->m_cdSize = end.cdSize;
    // end.entries was checked against cdSize / kCentralHeaderSize, so this reservation is bounded
    // by the directory's size.
    dir->m_entries.reserve(static_cast<size_t>(end.entries));

    const uint8_t *cd = dir->m_cd;
    uint64_t pos = 0;
    // Shared across members: a converted name may be built here, so it is copied into the arena
    // before the next member reuses it.
    std::string scratch;
    while (pos < end.cdSize) {
        // Each record needs its fixed part and signature within the remaining directory bytes.
        if (end.cdSize - pos < kCentralHeaderSize || load32(cd + pos) != kCentralHeaderSig)
            return kErrBadCentralDir;
        const uint8_t *h = cd + pos;
        const uint16_t nameLength = load16(h + cdh::kNameLength);
        const uint16_t extraLength = load16(h + cdh::kExtraLength);
        const uint16_t commentLength = load16(h + cdh::kCommentLength);
        // Computed in 64 bits so that three 16-bit lengths plus the fixed part cannot overflow.
        const uint64_t recordSize = uint64_t(kCentralHeaderSize) + nameLength + extraLength + commentLength;
        if (recordSize > end.cdSize - pos)
            return kErrBadCentralDir;

        Entry e;
        e.cdOffset = static_cast<uint32_t>(pos);
        e.versionMadeBy = load16(h + cdh::kVersionMadeBy);
        e.versionNeeded = load16(h + cdh::kVersionNeeded);
        e.flags = load16(h + cdh::kFlags);
        // Both start as the header value; an AES extra may later replace method.
        e.rawMethod = e.method = load16(h + cdh::kMethod);
        e.dosTime = load16(h + cdh::kTime);
        e.dosDate = load16(h + cdh::kDate);
        e.crc = load32(h + cdh::kCrc);
        e.internalAttr = load16(h + cdh::kInternalAttr);
        e.externalAttr = load32(h + cdh::kExternalAttr);
        // Fields holding the ZIP64 marker are placeholders whose real values must come from a
        // ZIP64 extra.
        Zip64Fields z{load32(h + cdh::kUncompressedSize), load32(h + cdh::kCompressedSize),
                      load32(h + cdh::kLocalOffset), load16(h + cdh::kDiskStart)};
        const bool wantU = z.uncompressedSize == kZip64Marker32;
        const bool wantC = z.compressedSize == kZip64Marker32;
        const bool wantO = z.localOffset == kZip64Marker32;
        const bool wantD = z.diskStart == kZip64Marker16;
        // Without markers no ZIP64 extra is needed; with any, the record is refused unless one
        // supplies the marked fields.
        bool zip64Ok = !(wantU || wantC || wantO || wantD);
        std::string_view unicodeExtra;
        std::optional<int64_t> pkwareUnixTime;
        const uint8_t *extra = h + kCentralHeaderSize + nameLength;
        forEachExtra(extra, extraLength, [&](uint16_t id, const uint8_t *p, size_t len) {
            switch (id) {
            case kExtraZip64:
                // Only the first ZIP64 extra that parses is used; later ones are skipped.
                if (!zip64Ok && readZip64Extra(p, len, z, wantU, wantC, wantO, wantD)) {
                    zip64Ok = true;
                    e.zip64 = true;
                }
                break;
            case kExtraTimestamp:
                if (auto t = readTimestampExtra(p, len)) {
                    e.mtime = *t;
                    e.hasUnixTime = true;
                }
                break;
            case kExtraPkwareUnix:
                // Kept aside and applied after the loop, so the extended timestamp wins whatever
                // the order of the extras.
                pkwareUnixTime = readPkwareUnixTime(p, len);
                break;
            case kExtraUnixUidGid:
                if (auto o = readUnixOwnerExtra(p, len)) {
                    e.uid = o->uid;
                    e.gid = o->gid;
                    e.hasOwner = true;
                }
                break;
            case kExtraUnicodePath:
                unicodeExtra = {reinterpret_cast<const char *>(p), len};
                break;
            case kExtraAes:
                if (auto a = readAesExtra(p, len)) {
                    e.aesStrength = a->strength;
                    e.aesVersion = static_cast<uint8_t>(a->vendorVersion);
                    // The real method is taken from the extra only when the header says AES;
                    // aesStrength and aesVersion are set either way.
                    if (e.rawMethod == kMethodAes)
                        e.method = a->method;
                }
                break;
            default:
                break;
            }
        });
        if (!zip64Ok)
            return kErrBadCentralDir;
        e.uncompressedSize = z.uncompressedSize;
        e.compressedSize = z.compressedSize;
        e.diskStart = z.diskStart;
        // A member cannot start on a disk beyond the set.
        if (e.diskStart >= end.diskCount())
            return kErrBadCentralDir;
        if (end.thisDisk == 0) {
            // Refuses offsets that would wrap when the prefix is added.
            if (z.localOffset > UINT64_MAX - uint64_t(end.prefix))
                return kErrBadCentralDir;
            e.localOffset = z.localOffset + static_cast<uint64_t>(end.prefix);
        } else {
            e.localOffset = z.localOffset;
        }
        // The extended timestamp wins over the PKWARE Unix field, both over the DOS time.
        if (!e.hasUnixTime && pkwareUnixTime) {
            e.mtime = *pkwareUnixTime;
            e.hasUnixTime = true;
        }
        if (!e.hasUnixTime)
            e.mtime = fromDosDateTime(e.dosDate, e.dosTime);

        const std::string_view raw(reinterpret_cast<const char *>(h + kCentralHeaderSize), nameLength);
        const DecodedName decoded = decodeMemberName(raw, e.flags, unicodeExtra, e.host(), scratch);
        const std::string_view name = folderSeparatorsOf(decoded.name, e.host(), scratch);
        e.utf8Name = decoded.utf8;
        // A name kept as bytes also gets a UTF-8 shown form in the arena, with U+FFFD for bytes
        // that are not UTF-8.
        if (decoded.bytes) {
            e.nameAsBytes = true;
            e.shownOffset = static_cast<uint32_t>(dir->m_arena.size());
            appendReadableName(name, dir->m_arena);
            // Arena offsets and lengths are 32-bit.
            if (dir->m_arena.size() > UINT32_MAX)
                return kErrBadCentralDir;
            e.shownLength = static_cast<uint32_t>(dir->m_arena.size() - e.shownOffset);
        }
        const char *cdChars = reinterpret_cast<const char *>(cd);
        // A name still pointing into the directory copy is stored as an offset there; one
        // converted in scratch is copied into the arena.
        if (name.data() >= cdChars && name.data() < cdChars + end.cdSize) {
            e.nameOffset = static_cast<uint32_t>(name.data() - cdChars);
        } else {
            if (dir->m_arena.size() + name.size() > UINT32_MAX)
                return kErrBadCentralDir;
            e.nameInArena = true;
            e.nameOffset = static_cast<uint32_t>(dir->m_arena.size());
            dir->m_arena.append(name);
        }
        // nameLength is 16 bits; a converted name may be longer than its raw bytes.
        if (name.size() > 0xffff)
            return kErrBadCentralDir;
        e.nameLength = static_cast<uint16_t>(name.size());
        dir->m_entries.push_back(e);
        pos += recordSize;
    }
    // Counts above 65535 wrap in archives written without ZIP64 records.
    if (dir->m_entries.size() != end.entries && (dir->m_entries.size() & 0xffff) != (end.entries & 0xffff))
        return kErrBadCentralDir;
    out = std::move(dir);
    return kOk;
}

size_t CentralDirectory::recordSize(size_t i) const
{
    // Recomputed from the stored header; read already checked that the record fits the directory.
    const uint8_t *h = record(i);
    return kCentralHeaderSize + size_t(load16(h + cdh::kNameLength)) + load16(h + cdh::kExtraLength) +
           load16(h + cdh::kCommentLength);
}

void CentralDirectory::computeLimits() const
{
    const size_t n = m_entries.size();
    // Indices of members, ordered by disk and then local offset, so each member's successor on its
    // disk is adjacent.
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    auto before = [&](uint32_t a, uint32_t b) {
        const Entry &x = m_entries[a], &y = m_entries[b];
        return x.diskStart != y.diskStart ? x.diskStart < y.diskStart : x.localOffset < y.localOffset;
    };
    // Directories almost always list members in file order.
    if (!std::is_sorted(order.begin(), order.end(), before))
        std::sort(order.begin(), order.end(), before);
    // UINT64_MAX means nothing follows the member on its disk.
    m_limits.assign(n, UINT64_MAX);
    const uint64_t cdStart = m_end.cdOffset + static_cast<uint64_t>(m_end.prefix);
    for (size_t k = 0; k < n; ++k) {
        const Entry &e = m_entries[order[k]];
        uint64_t limit = UINT64_MAX;
        // The next member on the same disk bounds this one's data.
        if (k + 1 < n && m_entries[order[k + 1]].diskStart == e.diskStart)
            limit = m_entries[order[k + 1]].localOffset;
        // The directory bounds any member that starts before it on its disk; for example, members
        // at 0 and 500 with the directory at 900 get limits 500 and 900.
        if (e.diskStart == m_end.cdDisk && cdStart >= e.localOffset)
            limit = std::min(limit, cdStart);
        m_limits[order[k]] = limit;
    }
    // Single-file archives have no continuation, so m_firstOnDisk stays empty and
    // continuationLimit returns UINT64_MAX.
    if (m_end.thisDisk == 0)
        return;
    m_firstOnDisk.assign(m_end.diskCount(), UINT64_MAX);
    // Each disk's entry starts at the directory (for its disk) and is lowered to the smallest
    // local offset of a member starting there.
    m_firstOnDisk[m_end.cdDisk] = cdStart;
    for (const Entry &e : m_entries)
        m_firstOnDisk[e.diskStart] = std::min(m_firstOnDisk[e.diskStart], e.localOffset);
}

int32_t CentralDirectory::checkDataRange(size_t i, uint64_t dataOffset, uint64_t length, uint64_t diskSize) const
{
    // Limits are built on the first call; computeLimits is const and fills the mutable vectors.
    if (m_limits.size() != m_entries.size())
        computeLimits();
    const uint64_t limit = m_limits[i];
    // Only the last member on a disk of a set may go on to the next disk.
    const bool endsHere = m_end.thisDisk == 0 || limit != UINT64_MAX;
    if (dataOffset > diskSize || (endsHere && length > diskSize - dataOffset))
        return kErrBadData;
    // Data reaching past the next local header or the directory overlaps other data.
    if (limit != UINT64_MAX && (dataOffset > limit || length > limit - dataOffset))
        return kErrOverlap;
    return kOk;
}

uint64_t CentralDirectory::continuationLimit(uint32_t disk) const
{
    if (m_limits.size() != m_entries.size())
        computeLimits();
    // Disks outside the set have no limit.
    return disk < m_firstOnDisk.size() ? m_firstOnDisk[disk] : UINT64_MAX;
}

bool locateData(const ArchiveFile &disk, const Entry &e, LocalHeader &local, int32_t &err)
{
    // Preset so that every false return below except the shrunken-file case reports a bad
    // directory.
    err = kErrBadCentralDir;
    const uint64_t diskSize = disk.size();
    // The fixed part of the local header must lie within the disk.
    if (e.localOffset > diskSize || diskSize - e.localOffset < kLocalHeaderSize)
        return false;
    uint8_t h[kLocalHeaderSize];
    // The size checks passed, so a failed read means the file shrank after opening.
    if (!disk.read(e.localOffset, h, sizeof h)) {
        err = kErrBadData; // the file is shorter than when it was opened
        return false;
    }
    if (load32(h) != kLocalHeaderSig)
        return false;
    local.time = load16(h + lfh::kTime);
    local.nameLength = load16(h + lfh::kNameLength);
    local.extraLength = load16(h + lfh::kExtraLength);
    // Uses the local header's own name and extra lengths, which can differ from the central
    // record's.
    const uint64_t headerSize = uint64_t(kLocalHeaderSize) + local.nameLength + local.extraLength;
    // The name and extra must also lie within the disk, so dataOffset never exceeds diskSize.
    if (diskSize - e.localOffset < headerSize)
        return false;
    local.dataOffset = e.localOffset + headerSize;
    err = kOk;
    return true;
}

} // namespace kavo::zip
