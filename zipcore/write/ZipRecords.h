#pragma once
// The records of a ZIP archive as this library writes them: local headers,
// central entries, data descriptors and the end records, with ZIP64 fields
// added only where a value does not fit its classic field. The format itself
// (signatures, field offsets, extras) is zipcore's, shared with the reader.

#include "zipcore/CentralDirectory.h"
#include "zipcore/Format.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kavo::zipwrite {

using Bytes = std::vector<uint8_t>;

// Everything the central directory says about one member. The extra field
// here never holds a ZIP64 field: that is rebuilt from the values on output.
struct CentralEntry {
    uint16_t madeBy = kavo::zip::kVersionMadeByUnix;
    uint16_t needed = kavo::zip::kVersionDeflate;
    uint16_t flags = 0;
    uint16_t method = kavo::zip::kMethodDeflated;
    uint16_t dosTime = 0;
    uint16_t dosDate = 0;
    uint32_t crc = 0;
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    uint32_t diskStart = 0;
    uint16_t internalAttr = 0;
    uint32_t externalAttr = 0;
    uint64_t localOffset = 0;
    std::string name;      // stored bytes
    std::string extra;     // without a ZIP64 field
    std::string comment;
};

void appendCentral(Bytes &out, const CentralEntry &e);

// A local header for a member whose sizes and CRC are known (descriptor
// false) or follow the data (descriptor true). zip64 forces the ZIP64 field
// (with the sizes, or zeros before a descriptor).
struct LocalHeader {
    uint16_t needed = kavo::zip::kVersionDeflate;
    uint16_t flags = 0;
    uint16_t method = kavo::zip::kMethodDeflated;
    uint16_t dosTime = 0;
    uint16_t dosDate = 0;
    uint32_t crc = 0;
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    bool zip64 = false;
    std::string name;
    std::string extra;
};

void appendLocal(Bytes &out, const LocalHeader &h);

// Data descriptor with signature; 8-byte sizes when zip64.
void appendDescriptor(Bytes &out, uint32_t crc, uint64_t compressed, uint64_t uncompressed, bool zip64);

// True when the classic end record cannot hold the values.
bool needsZip64End(const kavo::zip::EndRecord &r);

// The ZIP64 end record and locator (when needed, at r.eocd64Pos) followed by
// the classic end record. Uses thisDisk, cdDisk, entriesOnDisk, entries,
// cdSize, cdOffset (relative to its disk) and comment.
void appendEnd(Bytes &out, const kavo::zip::EndRecord &r);

} // namespace kavo::zipwrite
