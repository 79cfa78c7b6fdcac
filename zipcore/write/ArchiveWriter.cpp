// Member layout and the central directory (see ArchiveWriter.h).
#include "zipcore/write/ArchiveWriter.h"

#include "zipcore/DosTime.h"
#include "zipcore/Extras.h"

#include <sys/stat.h>
#include <zlib.h>

namespace kavo::zipwrite {

using namespace kavo::zip;

namespace {

// A streamed member gets ZIP64 sizes in its local header when it could reach
// 4 GiB: the sizes are known only after its data, and the header cannot
// change once written.
constexpr uint64_t kStreamZip64Threshold = 0xF0000000ull;

// Checks only the byte structure of UTF-8: each lead byte must be followed by the right number of
// continuation bytes.
bool validUtf8(const std::string &s)
{
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = s[i];
        // The lead byte's top bits give the continuation count: 0xxxxxxx gives 0, 110xxxxx gives
        // 1, 1110xxxx gives 2 and 11110xxx gives 3. Any other byte, such as a stray 10xxxxxx,
        // gives -1. For example, 0xE2 >> 4 is 14, so 2 bytes follow.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // For a multi-byte sequence, i + extra is the index of its last byte, so it must be below
        // size. For example, "\xC3" alone has i=0, extra=1 and size=1, and 1 >= 1 fails it. For
        // extra 0 the +1 makes the test never true, because i < size.
        if (extra < 0 || i + extra >= s.size() + (extra ? 0 : 1))
            return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2)
                return false;
        i += size_t(extra) + 1;
    }
    return true;
}

} // namespace

// The flag is set only when the name has a byte of 0x80 or above and is also well-formed UTF-8.
// Pure ASCII names and malformed names get no flag.
bool needsUtf8Flag(const std::string &name)
{
    bool ascii = true;
    for (unsigned char c : name)
        if (c >= 0x80)
            ascii = false;
    return !ascii && validUtf8(name);
}

// Fills the fields that every kind of member shares: name, UTF-8 flag, DOS time and timestamp
// extra. Callers set the method, sizes and offsets. The timestamp extra is appended with false
// here and with true in each local header.
CentralEntry ArchiveWriter::centralFor(const SourceFile &f) const
{
    CentralEntry c;
    c.name = f.name;
    if (needsUtf8Flag(f.name))
        c.flags |= kFlagUtf8;
    const DosDateTime dos = toDosDateTime(time_t(f.mtime));
    c.dosTime = dos.time;
    c.dosDate = dos.date;
    appendTimestampExtra(c.extra, f.mtime, f.atime, false);
    // MS-DOS attributes beside the Unix mode, for readers on systems without one.
    uint32_t attrs = f.directory ? kDosDirectory : kDosArchive;
    if (!(f.mode & S_IWUSR))
        attrs |= kDosReadOnly;
    // The Unix mode goes in the high 16 bits and the DOS bits in the low ones. For example, mode
    // 0100644 keeps its file-type bits as 0x81A4 above kDosArchive.
    c.externalAttr = (uint32_t(f.mode & 0xffff) << 16) | attrs;
    return c;
}

bool ArchiveWriter::writeLocal(const LocalHeader &h, CentralEntry &c)
{
    Bytes header;
    appendLocal(header, h);
    // keepTogether runs before disk and offset are read, so the entry records where the header
    // actually lands after a possible move to the next disk.
    if (!m_sink.keepTogether(header.size()))
        return false;
    c.diskStart = m_sink.disk();
    c.localOffset = m_sink.offset();
    return m_sink.write(header);
}

// Copies the old archive from offset 0. No central entries are added for these bytes.
bool ArchiveWriter::copyPrefix(int fd, uint64_t length) { return m_sink.copyFrom(fd, 0, length); }

// Copies [start, end) of the old archive in one call, then rebases each listed member. The central
// entry is copied with only the disk and local offset replaced. For example, with start 1000, a
// member at 1500 and the sink at 200, the new offset is 700. Each member is expected to start
// inside the range.
bool ArchiveWriter::copyRange(int fd, uint64_t start, uint64_t end,
                              const std::vector<const ExistingMember *> &members)
{
    uint32_t disk = m_sink.disk();
    uint64_t at = m_sink.offset();
    if (!m_sink.copyFrom(fd, start, end - start))
        return false;
    for (const ExistingMember *m : members) {
        CentralEntry c = m->central;
        c.diskStart = disk;
        c.localOffset = at + (m->start - start);
        m_central.push_back(std::move(c));
    }
    return true;
}

// Folders are written as stored entries. No CRC or sizes are set here.
bool ArchiveWriter::writeFolder(const SourceFile &f)
{
    CentralEntry c = centralFor(f);
    c.method = kMethodStored;
    c.needed = kVersionDeflate;
    LocalHeader h;
    h.needed = c.needed;
    h.flags = c.flags;
    h.method = c.method;
    h.dosTime = c.dosTime;
    h.dosDate = c.dosDate;
    h.name = c.name;
    appendTimestampExtra(h.extra, f.mtime, f.atime, true);
    if (!writeLocal(h, c))
        return false;
    m_central.push_back(std::move(c));
    return true;
}

bool ArchiveWriter::writeWhole(const SourceFile &f, const CompressResult &r)
{
    CentralEntry c = centralFor(f);
    c.method = r.method;
    c.needed = r.method == kMethodStored ? kVersionDefault : kVersionDeflate;
    c.crc = r.crc;
    c.uncompressedSize = r.inputLength;
    // The compressed size counts the encryption header, the data and the trailer, in the same
    // order as the writes below.
    c.compressedSize = r.headerSize + r.data.size() + r.trailerSize;
    if (r.headerSize)
        c.flags |= kFlagEncrypted;
    std::string aesExtra;
    // A trailer means AES. These changes to the central entry come before the local header copies
    // its fields, so both headers carry method 99, the AES extra and, for AE-2, a CRC of 0.
    if (r.trailerSize) {
        // AES: method 99, the real one in the extra, in both headers.
        const uint16_t version = aesVersionFor(r.inputLength);
        appendAesExtra(aesExtra, version, kAesStrength256, r.method);
        c.method = kMethodAes;
        c.needed = kVersionAes;
        if (version == kAesVersionAe2)
            c.crc = 0;
        c.extra += aesExtra;
    }
    LocalHeader h;
    h.needed = c.needed;
    h.flags = c.flags;
    h.method = c.method;
    h.dosTime = c.dosTime;
    h.dosDate = c.dosDate;
    h.crc = c.crc;
    h.compressedSize = c.compressedSize;
    h.uncompressedSize = c.uncompressedSize;
    h.name = c.name;
    appendTimestampExtra(h.extra, f.mtime, f.atime, true);
    h.extra += aesExtra;
    if (!writeLocal(h, c))
        return false;
    if (r.headerSize && !m_sink.write(r.header, r.headerSize))
        return false;
    if (!m_sink.write(r.data))
        return false;
    if (r.trailerSize && !m_sink.write(r.trailer, r.trailerSize))
        return false;
    m_central.push_back(std::move(c));
    return true;
}

// The sizes and CRC are known only after the data, so the data-descriptor flag is set and the
// local header carries no sizes.
bool ArchiveWriter::beginStream(const SourceFile &f, const MemberPlan &plan, const EncryptionChoice &encryption)
{
    auto s = std::make_unique<Stream>();
    CentralEntry &c = s->central;
    c = centralFor(f);
    c.method = plan.store ? kMethodStored : kMethodDeflated;
    c.needed = plan.store ? kVersionDefault : kVersionDeflate;
    c.flags |= kFlagDataDescriptor;
    if (encryption.kind != Encryption::None)
        c.flags |= kFlagEncrypted;
    std::string aesExtra;
    if (encryption.kind == Encryption::Aes256) {
        // Streamed members are large: AE-1, the CRC follows in the descriptor.
        appendAesExtra(aesExtra, kAesVersionAe1, kAesStrength256, c.method);
        c.method = kMethodAes;
        c.needed = kVersionAes;
        c.extra += aesExtra;
        s->aes = true;
    }
    // The decision uses the source size before compression. The threshold leaves 256 MiB of room
    // below 4 GiB. For example, a 0xF0000000-byte file (3.75 GiB) already gets ZIP64 sizes.
    s->zip64 = f.size >= kStreamZip64Threshold;
    LocalHeader h;
    h.needed = c.needed;
    h.flags = c.flags;
    h.method = c.method;
    h.dosTime = c.dosTime;
    h.dosDate = c.dosDate;
    h.zip64 = s->zip64;
    h.name = c.name;
    appendTimestampExtra(h.extra, f.mtime, f.atime, true);
    h.extra += aesExtra;
    Bytes header;
    appendLocal(header, h);
    if (!m_sink.keepTogether(header.size()))
        return false;
    s->disk = m_sink.disk();
    s->start = m_sink.offset();
    c.diskStart = s->disk;
    c.localOffset = s->start;
    if (!m_sink.write(header))
        return false;
    if (encryption.kind == Encryption::Traditional) {
        // The CRC is not known yet, so the check byte comes from the time.
        uint8_t head[kPkwareHeaderSize];
        // The check byte is the high byte of dosTime. The 12-byte header is counted in the
        // compressed size through s->out.
        s->cipher = std::make_unique<PkEncryptor>(encryption.password, uint8_t(c.dosTime >> 8), head);
        if (!m_sink.write(head, kPkwareHeaderSize))
            return false;
        s->out += kPkwareHeaderSize;
    }
    m_stream = std::move(s);
    return true;
}

bool ArchiveWriter::streamChunk(CompressResult &r)
{
    Stream &s = *m_stream;
    // The AES salt and verifier must precede the data, so they are written with the first chunk,
    // which must bring the cipher. Without it the stream fails.
    if (s.aes && !s.aesCipher) {
        // The first chunk brings the member's keys.
        if (!r.streamCipher)
            return false;
        s.aesCipher = std::move(r.streamCipher);
        if (!m_sink.write(s.aesCipher->head(), kAesHeadSize))
            return false;
        s.out += kAesHeadSize;
    }
    // Chunks must arrive in order. The first chunk's CRC is taken as is; each later one is
    // combined using only that chunk's length. For example, CRC A over 10 bytes combined with CRC
    // B over 5 gives the CRC of all 15 bytes.
    s.crc = s.in == 0 ? r.crc : uint32_t(crc32_combine(s.crc, r.crc, z_off_t(r.inputLength)));
    s.in += r.inputLength;
    // The data is encrypted in place before it is written. beginStream sets cipher only for
    // Traditional and aesCipher only for Aes256.
    if (s.cipher)
        s.cipher->encrypt(r.data.data(), r.data.size());
    if (s.aesCipher)
        s.aesCipher->encrypt(r.data.data(), r.data.size());
    s.out += r.data.size();
    return m_sink.write(r.data);
}

bool ArchiveWriter::endStream()
{
    Stream &s = *m_stream;
    CentralEntry &c = s.central;
    // The AES authentication code follows the data and counts toward the compressed size written
    // in the descriptor.
    if (s.aes) {
        uint8_t code[kAesAuthCodeSize];
        if (!s.aesCipher)
            return false;
        s.aesCipher->finish(code);
        if (!m_sink.write(code, sizeof code))
            return false;
        s.out += sizeof code;
    }
    c.crc = s.crc;
    c.uncompressedSize = s.in;
    c.compressedSize = s.out;
    Bytes d;
    appendDescriptor(d, c.crc, c.compressedSize, c.uncompressedSize, s.zip64);
    if (!m_sink.write(d))
        return false;
    // The needed version is raised to ZIP64 only in the central entry, because the local header is
    // already written.
    if (s.zip64 && c.needed < kVersionZip64)
        c.needed = kVersionZip64;
    m_central.push_back(std::move(c));
    m_stream.reset();
    return true;
}

void ArchiveWriter::dropStream()
{
    if (!m_stream)
        return;
    // The stream is cut back to its local header only while the sink is still on the disk where
    // the header began. Otherwise only the stream state is dropped.
    if (m_sink.disk() == m_stream->disk)
        m_sink.truncateTo(m_stream->start);
    m_stream.reset();
}

bool ArchiveWriter::finish(const std::string &comment)
{
    EndRecord end;
    end.entries = m_central.size();
    bool first = true;
    for (const CentralEntry &c : m_central) {
        Bytes record;
        appendCentral(record, c);
        // Each central record is kept on one disk. The directory's disk and offset come from where
        // the first record lands.
        if (!m_sink.keepTogether(record.size()))
            return false;
        if (first) {
            end.cdDisk = m_sink.disk();
            end.cdOffset = m_sink.offset();
            first = false;
        }
        // entriesOnDisk restarts on each new disk, so it ends as the count of records on the disk
        // holding the end records.
        if (m_sink.disk() != end.thisDisk) {
            end.thisDisk = m_sink.disk();
            end.entriesOnDisk = 0;
        }
        ++end.entriesOnDisk;
        end.cdSize += record.size();
        if (!m_sink.write(record))
            return false;
    }
    // The end records stay together on the last disk.
    const size_t endSize = kZip64EndOfCentralDirSize + kZip64LocatorSize + kEndOfCentralDirSize + comment.size();
    if (!m_sink.keepTogether(endSize))
        return false;
    // With no members, the empty directory starts where the end records go.
    if (first) {
        end.cdDisk = m_sink.disk();
        end.cdOffset = m_sink.offset();
    }
    // If the end records move to a new disk, no central record lies on it, so its count is 0.
    if (m_sink.disk() != end.thisDisk) {
        end.thisDisk = m_sink.disk();
        end.entriesOnDisk = 0;
    }
    end.eocd64Pos = m_sink.offset();
    end.comment = comment;
    Bytes tail;
    appendEnd(tail, end);
    return m_sink.write(tail);
}

} // namespace kavo::zipwrite
