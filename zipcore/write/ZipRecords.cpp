// ZIP records as written by kvzip (see ZipRecords.h).
#include "zipcore/write/ZipRecords.h"

#include "zipcore/ByteOrder.h"
#include "zipcore/Extras.h"

#include <optional>

namespace kavo::zipwrite {

using namespace kavo::zip;

namespace {

void appendBytes(Bytes &out, const std::string &s) { out.insert(out.end(), s.begin(), s.end()); }

// A value for the ZIP64 extra when its classic field cannot hold it.
std::optional<uint64_t> ifTooWide(uint64_t v, uint64_t marker)
{
    return v >= marker ? std::optional<uint64_t>(v) : std::nullopt;
}

uint32_t clamp32(uint64_t v) { return v >= kZip64Marker32 ? kZip64Marker32 : uint32_t(v); }
uint16_t clamp16(uint64_t v) { return v >= kZip64Marker16 ? kZip64Marker16 : uint16_t(v); }

} // namespace

void appendCentral(Bytes &out, const CentralEntry &e)
{
    // The thresholds match those of clamp32 and clamp16, so every field that is written as its
    // marker also has its real value in the ZIP64 extra.
    const bool wide = e.uncompressedSize >= kZip64Marker32 || e.compressedSize >= kZip64Marker32 ||
                      e.localOffset >= kZip64Marker32 || e.diskStart >= kZip64Marker16;
    std::string extra;
    uint16_t needed = e.needed;
    if (wide) {
        // Values that fit are passed as nullopt, so the extra holds only the values whose classic
        // field carries the marker; for example, a 5 GiB member at offset 100 gets both sizes in
        // the extra but not its offset.
        appendZip64Extra(extra, ifTooWide(e.uncompressedSize, kZip64Marker32),
                         ifTooWide(e.compressedSize, kZip64Marker32), ifTooWide(e.localOffset, kZip64Marker32),
                         e.diskStart >= kZip64Marker16 ? std::optional<uint32_t>(e.diskStart) : std::nullopt);
        // A reader needs ZIP64 support to read a ZIP64 field, so the version needed is raised to
        // at least kVersionZip64 but never lowered.
        if (needed < kVersionZip64)
            needed = kVersionZip64;
    }
    // The rebuilt ZIP64 field goes ahead of the caller's extras, which must not contain one of
    // their own.
    extra += e.extra;
    append32(out, kCentralHeaderSig);
    append16(out, e.madeBy);
    append16(out, needed);
    append16(out, e.flags);
    append16(out, e.method);
    append16(out, e.dosTime);
    append16(out, e.dosDate);
    append32(out, e.crc);
    append32(out, clamp32(e.compressedSize));
    append32(out, clamp32(e.uncompressedSize));
    append16(out, uint16_t(e.name.size()));
    append16(out, uint16_t(extra.size()));
    append16(out, uint16_t(e.comment.size()));
    append16(out, clamp16(e.diskStart));
    append16(out, e.internalAttr);
    append32(out, e.externalAttr);
    append32(out, clamp32(e.localOffset));
    appendBytes(out, e.name);
    appendBytes(out, extra);
    appendBytes(out, e.comment);
}

void appendLocal(Bytes &out, const LocalHeader &h)
{
    // The local header has no offset field, so only the two sizes or the caller's zip64 flag can
    // make it ZIP64.
    const bool zip64 = h.zip64 || h.uncompressedSize >= kZip64Marker32 || h.compressedSize >= kZip64Marker32;
    const bool descriptor = (h.flags & kFlagDataDescriptor) != 0;
    std::string extra;
    uint16_t needed = h.needed;
    if (zip64) {
        // Both sizes always, zeros until a descriptor gives them.
        appendZip64Extra(extra, descriptor ? 0 : h.uncompressedSize, descriptor ? 0 : h.compressedSize, std::nullopt,
                         std::nullopt);
        if (needed < kVersionZip64)
            needed = kVersionZip64;
    }
    extra += h.extra;
    append32(out, kLocalHeaderSig);
    append16(out, needed);
    append16(out, h.flags);
    append16(out, h.method);
    append16(out, h.dosTime);
    append16(out, h.dosDate);
    // With a descriptor, the CRC and sizes are written as zeros here and follow the data through
    // appendDescriptor.
    append32(out, descriptor ? 0 : h.crc);
    if (zip64) {
        // In ZIP64 form both classic size fields always carry the marker, even before a
        // descriptor, so readers take the sizes from the extra.
        append32(out, kZip64Marker32);
        append32(out, kZip64Marker32);
    } else {
        append32(out, descriptor ? 0 : uint32_t(h.compressedSize));
        append32(out, descriptor ? 0 : uint32_t(h.uncompressedSize));
    }
    append16(out, uint16_t(h.name.size()));
    append16(out, uint16_t(extra.size()));
    appendBytes(out, h.name);
    appendBytes(out, extra);
}

void appendDescriptor(Bytes &out, uint32_t crc, uint64_t compressed, uint64_t uncompressed, bool zip64)
{
    append32(out, kDataDescriptorSig);
    append32(out, crc);
    // zip64 should match the choice appendLocal made for the same member, since the descriptor's
    // size width follows whether the local header has a ZIP64 field.
    if (zip64) {
        append64(out, compressed);
        append64(out, uncompressed);
    } else {
        append32(out, uint32_t(compressed));
        append32(out, uint32_t(uncompressed));
    }
}

bool needsZip64End(const EndRecord &r)
{
    // True when any value reaches the marker of its classic field, for example 65535 entries or
    // more.
    return r.thisDisk >= kZip64Marker16 || r.cdDisk >= kZip64Marker16 || r.entriesOnDisk >= kZip64Marker16 ||
           r.entries >= kZip64Marker16 || r.cdSize >= kZip64Marker32 || r.cdOffset >= kZip64Marker32;
}

void appendEnd(Bytes &out, const EndRecord &r)
{
    const bool zip64 = needsZip64End(r);
    if (zip64) {
        // The ZIP64 record, its locator and the classic record are written back to back, so
        // r.eocd64Pos must be the position where this output begins.
        append32(out, kZip64EndOfCentralDirSig);
        append64(out, kZip64EndOfCentralDirSize - 12); // the size field counts what follows it
        append16(out, kVersionMadeByUnix);
        append16(out, kVersionZip64);
        append32(out, r.thisDisk);
        append32(out, r.cdDisk);
        append64(out, r.entriesOnDisk);
        append64(out, r.entries);
        append64(out, r.cdSize);
        append64(out, r.cdOffset);
        append32(out, kZip64LocatorSig);
        append32(out, r.thisDisk);
        append64(out, r.eocd64Pos);
        // The total disk count is thisDisk + 1, because the end records are written on the last
        // disk.
        append32(out, r.thisDisk + 1);
    }
    // Without the ZIP64 record the values fit (needsZip64End), so the clamps
    // change nothing there.
    append32(out, kEndOfCentralDirSig);
    // The clamped fields carry the marker exactly when the ZIP64 record above holds the real
    // value.
    append16(out, clamp16(r.thisDisk));
    append16(out, clamp16(r.cdDisk));
    append16(out, clamp16(r.entriesOnDisk));
    append16(out, clamp16(r.entries));
    append32(out, clamp32(r.cdSize));
    append32(out, clamp32(r.cdOffset));
    append16(out, uint16_t(r.comment.size()));
    appendBytes(out, r.comment);
}

} // namespace kavo::zipwrite
