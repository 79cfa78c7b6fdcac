// Reading an archive that is being changed (see ExistingArchive.h).
#include "zipcore/write/ExistingArchive.h"

#include "engine/EngineContract.h"
#include "zipcore/ByteOrder.h"
#include "zipcore/CentralDirectory.h"
#include "zipcore/DiskSet.h"
#include "zipcore/Extras.h"
#include "zipcore/Format.h"
#include "zipcore/MappedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace kavo::zipwrite {

using namespace kavo::engine;
using namespace kavo::zip;

namespace {

// Whether a local header carries a ZIP64 field (its descriptor then holds
// 8-byte sizes even when the central entry needs none).
bool localHasZip64(const uint8_t *data, uint64_t size, uint64_t at)
{
    if (at + kavo::zip::kLocalHeaderSize > size)
        return false;
    const uint8_t *h = data + at;
    uint64_t nameLen = load16(h + kavo::zip::lfh::kNameLength);
    uint64_t extraLen = load16(h + kavo::zip::lfh::kExtraLength);
    if (at + kavo::zip::kLocalHeaderSize + nameLen + extraLen > size)
        return false;
    std::string_view extra(reinterpret_cast<const char *>(h + kavo::zip::kLocalHeaderSize + nameLen), extraLen);
    return withoutExtra(extra, kExtraZip64).size() != extra.size();
}

} // namespace

ExistingArchive::ExistingArchive() = default;

ExistingArchive::~ExistingArchive() = default;

int32_t ExistingArchive::open(const std::string &path)
{
    int err = 0;
    std::unique_ptr<kavo::zip::MappedFile> map = kavo::zip::MappedFile::open(path, err);
    if (!map)
        return kErrOpenArchive;
    m_fd.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat st;
    if (!m_fd || fstat(m_fd.get(), &st) != 0 || st.st_ino != map->identity().inode ||
        uint64_t(st.st_size) != map->size())
        return kErrOpenArchive;

    kavo::zip::EndRecord end;
    int32_t rc = kavo::zip::findEndRecord(*map, end);
    // The first disk of a set has no end record of its own.
    if (rc == kErrNotZip && map->size() >= 4 && load32(map->data()) == kSpanningSig)
        return kErrSpanned;
    if (rc != kOk)
        return rc;
    if (end.thisDisk != 0 || end.cdDisk != 0)
        return kErrSpanned;
    std::shared_ptr<const kavo::zip::MappedFile> shared(map.get(), [](const kavo::zip::MappedFile *) {});
    kavo::zip::SingleDisk disks(shared);
    std::unique_ptr<kavo::zip::CentralDirectory> cd;
    rc = kavo::zip::CentralDirectory::read(disks, end, cd);
    if (rc != kOk)
        return rc;

    const uint8_t *data = map->data();
    const uint64_t size = map->size();
    m_comment = end.comment;
    m_prefix = end.prefix > 0 ? uint64_t(end.prefix) : 0;
    m_members.reserve(cd->size());
    for (size_t i = 0; i < cd->size(); ++i) {
        const kavo::zip::Entry &e = (*cd)[i];
        const uint8_t *r = cd->record(i);
        uint16_t nameLen = load16(r + kavo::zip::cdh::kNameLength);
        uint16_t extraLen = load16(r + kavo::zip::cdh::kExtraLength);
        uint16_t commentLen = load16(r + kavo::zip::cdh::kCommentLength);
        const char *text = reinterpret_cast<const char *>(r + kavo::zip::kCentralHeaderSize);

        ExistingMember m;
        CentralEntry &c = m.central;
        c.madeBy = e.versionMadeBy;
        c.needed = e.versionNeeded;
        c.flags = e.flags;
        c.method = e.rawMethod;
        c.dosTime = e.dosTime;
        c.dosDate = e.dosDate;
        c.crc = e.crc;
        c.compressedSize = e.compressedSize;
        c.uncompressedSize = e.uncompressedSize;
        c.internalAttr = e.internalAttr;
        c.externalAttr = e.externalAttr;
        c.localOffset = e.localOffset;
        c.name.assign(text, nameLen);
        c.extra = withoutExtra(std::string_view(text + nameLen, extraLen), kExtraZip64);
        c.comment.assign(text + nameLen + extraLen, commentLen);
        m.name = std::string(cd->name(i));
        m.mtime = e.mtime;
        m.exactTime = e.hasUnixTime;

        uint64_t dataOffset = 0;
        int32_t locErr = kOk;
        if (!kavo::zip::locateData(data, size, e, dataOffset, locErr))
            return locErr;
        uint64_t endOfData = dataOffset + e.compressedSize;
        if (endOfData < dataOffset || endOfData > size)
            return kErrBadCentralDir;
        if (e.flags & kFlagDataDescriptor) {
            // The descriptor's signature is optional; its sizes are 8 bytes
            // each for a ZIP64 member.
            bool wide = e.zip64 || localHasZip64(data, size, e.localOffset);
            uint64_t len = wide ? 20 : 12;
            if (endOfData + 4 <= size && load32(data + endOfData) == kDataDescriptorSig)
                len += 4;
            endOfData = std::min(endOfData + len, size);
        }
        m.start = e.localOffset;
        m.end = endOfData;
        m_members.push_back(std::move(m));
    }
    m_map = std::move(map);
    return kOk;
}

} // namespace kavo::zipwrite
