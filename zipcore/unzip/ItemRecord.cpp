/*
 * Describes one central directory entry for callers: itemAttributes() turns its DOS bits and Unix
 * mode into attribute flags, and fillItemRecord() fills a fixed-size record with its index, sizes,
 * time, displayed name, attributes and member flags.
 */
#include "zipcore/unzip/ItemRecord.h"

#include "zipcore/DosTime.h"
#include "zipcore/Format.h"

#include <cstring>
#include <sys/stat.h>

namespace kavo::unzip {

using namespace kavo::engine;
using namespace kavo::zip;

int32_t itemAttributes(const CentralDirectory &dir, size_t index)
{
    const Entry &e = dir[index];
    int32_t attributes;
    // Folders get only the folder flag, plus the encrypted flag below; files keep the DOS
    // read-only, hidden and system bits and always get the archive flag.
    if (e.isDirectory(dir.name(index))) {
        attributes = kAttrFolderMember;
    } else {
        attributes = static_cast<int32_t>(e.externalAttr & (kDosReadOnly | kDosHidden | kDosSystem)) | kAttrArchive;
        // Unix archives carry the read-only state in the mode.
        const uint32_t mode = e.unixMode();
        if (mode && !(mode & S_IWUSR))
            attributes |= kAttrReadOnly;
    }
    if (e.encrypted())
        attributes |= kAttrEncrypted;
    return attributes;
}

void fillItemRecord(const CentralDirectory &dir, size_t index, TUnzipItemInfo &out)
{
    // Zeroing first leaves fileName NUL-terminated and every flag clear.
    memset(&out, 0, sizeof out);
    const Entry &e = dir[index];
    // The index is split into 16-bit halves: index 70000 (0x11170) gives index 0x1170 and
    // indexHigh 1.
    out.index = static_cast<int16_t>(index & 0xffff);
    out.indexHigh = static_cast<uint16_t>(index >> 16);
    // Sizes are split into low and high 32-bit halves.
    out.uncompressedSize = static_cast<int32_t>(static_cast<uint32_t>(e.uncompressedSize));
    out.uncompressedSizeHigh = static_cast<uint32_t>(e.uncompressedSize >> 32);
    out.compressedSize = static_cast<int32_t>(static_cast<uint32_t>(e.compressedSize));
    out.compressedSizeHigh = static_cast<uint32_t>(e.compressedSize >> 32);
    formatDateTime(static_cast<time_t>(e.mtime), out.dateTime, sizeof out.dateTime);

    const std::string_view name = dir.shownName(index);
    // A name fits only with a byte to spare for the terminating NUL.
    if (name.size() < sizeof out.fileName) {
        memcpy(out.fileName, name.data(), name.size());
    } else {
        // Keep whole UTF-8 characters and mark the cut.
        size_t cut = sizeof out.fileName - 4;
        // The cut leaves room for "..." and the NUL, then moves back over UTF-8 continuation bytes
        // (10xxxxxx) so it lands on the first byte of a character.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xc0) == 0x80)
            --cut;
        memcpy(out.fileName, name.data(), cut);
        memcpy(out.fileName + cut, "...", 3);
        out.memberFlags |= kItemNameTruncated;
    }
    out.attributes = itemAttributes(dir, index);
    out.crc32 = e.crc;
    out.unixMode = static_cast<uint16_t>(e.unixMode());
    // Method numbers above 255 are clamped to fit the byte field.
    out.method = static_cast<uint8_t>(e.method > 255 ? 255 : e.method);
    if (e.utf8Name)
        out.memberFlags |= kItemUtf8Name;
    if (e.flags & kFlagDataDescriptor)
        out.memberFlags |= kItemDataDescriptor;
    if (e.aesStrength)
        out.memberFlags |= kItemAes;
    if (e.isSymlink())
        out.memberFlags |= kItemSymlink;
    if (e.zip64)
        out.memberFlags |= kItemZip64;
    // Bit 0 of the internal attributes marks a text member.
    if (e.internalAttr & 1)
        out.memberFlags |= kItemText;
}

} // namespace kavo::unzip
