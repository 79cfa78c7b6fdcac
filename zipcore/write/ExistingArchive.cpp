// Reading an archive that is being changed (see ExistingArchive.h).
#include "zipcore/write/ExistingArchive.h"

#include "engine/EngineContract.h"
#include "zipcore/ByteOrder.h"
#include "zipcore/CentralDirectory.h"
#include "zipcore/DiskSet.h"
#include "zipcore/Extras.h"
#include "zipcore/Format.h"
#include "zipcore/ArchiveFile.h"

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
bool localHasZip64(const kavo::zip::ArchiveFile &file, uint64_t at, const kavo::zip::LocalHeader &local)
{
    // The extra field follows the fixed local header and the name; if it cannot be read, the
    // member is treated as having no ZIP64 field.
    std::string extra(local.extraLength, '\0');
    if (!file.read(at + kavo::zip::kLocalHeaderSize + local.nameLength, extra.data(), extra.size()))
        return false;
    // Stripping the ZIP64 field and comparing lengths shows whether one was present.
    return withoutExtra(extra, kExtraZip64).size() != extra.size();
}

} // namespace

ExistingArchive::ExistingArchive() = default;

// Defaulted here, where ArchiveFile is a complete type, because destroying the unique_ptr member
// needs its full definition.
ExistingArchive::~ExistingArchive() = default;

int32_t ExistingArchive::open(const std::string &path)
{
    int err = 0;
    std::unique_ptr<kavo::zip::ArchiveFile> file = kavo::zip::ArchiveFile::open(path, err);
    if (!file)
        return kErrOpenArchive;
    // A second descriptor, opened by path, is compared with the ArchiveFile by inode and size, so
    // fd() is known to refer to the same file that the members are read from.
    m_fd.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat st;
    if (!m_fd || fstat(m_fd.get(), &st) != 0 || st.st_ino != file->identity().inode ||
        uint64_t(st.st_size) != file->size())
        return kErrOpenArchive;

    kavo::zip::EndRecord end;
    int32_t rc = kavo::zip::findEndRecord(*file, end);
    // The first disk of a set has no end record of its own.
    uint8_t head[4];
    // Only when no end record turns up are the first four bytes checked, and only if the file is
    // at least that long.
    if (rc == kErrNotZip && file->size() >= 4 && file->read(0, head, sizeof head) && load32(head) == kSpanningSig)
        return kErrSpanned;
    if (rc != kOk)
        return rc;
    if (end.thisDisk != 0 || end.cdDisk != 0)
        return kErrSpanned;
    // The deleter does nothing: SingleDisk only borrows the file, which `file` keeps owning and
    // later hands to m_file without moving the object.
    std::shared_ptr<const kavo::zip::ArchiveFile> shared(file.get(), [](const kavo::zip::ArchiveFile *) {});
    kavo::zip::SingleDisk disks(shared);
    std::unique_ptr<kavo::zip::CentralDirectory> cd;
    rc = kavo::zip::CentralDirectory::read(disks, end, cd);
    if (rc != kOk)
        return rc;

    const uint64_t size = file->size();
    m_comment = end.comment;
    // A prefix of zero or below is stored as 0.
    m_prefix = end.prefix > 0 ? uint64_t(end.prefix) : 0;
    m_members.reserve(cd->size());
    for (size_t i = 0; i < cd->size(); ++i) {
        const kavo::zip::Entry &e = (*cd)[i];
        // Name, extra and comment are copied from the raw record, which holds them in that order
        // after the fixed header, so they are written back byte for byte.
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
        // Only the ZIP64 field is dropped; the sizes and offset are kept in c's own fields.
        c.extra = withoutExtra(std::string_view(text + nameLen, extraLen), kExtraZip64);
        c.comment.assign(text + nameLen + extraLen, commentLen);
        m.name = std::string(cd->name(i));
        m.mtime = e.mtime;
        m.exactTime = e.hasUnixTime;

        kavo::zip::LocalHeader local;
        int32_t locErr = kOk;
        // A bad local header is reported as a failure to open the archive; other codes pass
        // through.
        if (!kavo::zip::locateData(*file, e, local, locErr))
            return locErr == kErrBadData ? kErrOpenArchive : locErr;
        // The reader's rule: data inside the file, not shared with another
        // member. Copying shared data once per member would multiply a bomb.
        rc = cd->checkDataRange(i, local.dataOffset, e.compressedSize, size);
        if (rc == kErrBadData)
            return kErrBadCentralDir;
        if (rc != kOk)
            return rc;
        uint64_t endOfData = local.dataOffset + e.compressedSize;
        if (e.flags & kFlagDataDescriptor) {
            // The descriptor's signature is optional; its sizes are 8 bytes
            // each for a ZIP64 member.
            bool wide = e.zip64 || localHasZip64(*file, e.localOffset, local);
            // CRC plus two sizes: 4+4+4 = 12 bytes, or 4+8+8 = 20 when wide; a signature adds 4,
            // giving 16 or 24.
            uint64_t len = wide ? 20 : 12;
            uint8_t sig[4];
            // checkDataRange has kept endOfData within the file, so size - endOfData cannot wrap.
            if (size - endOfData >= 4 && file->read(endOfData, sig, sizeof sig) && load32(sig) == kDataDescriptorSig)
                len += 4;
            // A descriptor cut short by the end of the file reaches only to that end: with 20
            // bytes expected and 10 left, m.end is the file size.
            endOfData += std::min(len, size - endOfData);
        }
        m.start = e.localOffset;
        m.end = endOfData;
        m_members.push_back(std::move(m));
    }
    m_file = std::move(file);
    return kOk;
}

} // namespace kavo::zipwrite
