#pragma once
// The records of a ZIP archive as this library writes them: local headers,
// central entries, data descriptors and the end records, with ZIP64 fields
// added only where a value does not fit its classic field.

#include <cstdint>
#include <string>
#include <vector>

namespace kavo::zipwrite {

inline constexpr uint32_t kSigLocal = 0x04034b50;
inline constexpr uint32_t kSigCentral = 0x02014b50;
inline constexpr uint32_t kSigDescriptor = 0x08074b50;
inline constexpr uint32_t kSigSpanned = 0x08074b50; // first four bytes of disk 1 of a spanned set
inline constexpr uint32_t kSigEnd = 0x06054b50;
inline constexpr uint32_t kSigEnd64 = 0x06064b50;
inline constexpr uint32_t kSigLocator64 = 0x07064b50;

inline constexpr uint16_t kFlagEncrypted = 0x0001;
inline constexpr uint16_t kFlagDescriptor = 0x0008;
inline constexpr uint16_t kFlagUtf8 = 0x0800;

inline constexpr uint16_t kMethodStored = 0;
inline constexpr uint16_t kMethodDeflated = 8;

inline constexpr uint16_t kExtraZip64 = 0x0001;
inline constexpr uint16_t kExtraTimestamp = 0x5455;

// Unix host, format version 3.0.
inline constexpr uint16_t kVersionMadeBy = (3 << 8) | 30;

inline constexpr uint32_t kMax16 = 0xffff;
inline constexpr uint32_t kMax32 = 0xffffffffu;

using Bytes = std::vector<uint8_t>;

void put16(Bytes &out, uint16_t v);
void put32(Bytes &out, uint32_t v);
void put64(Bytes &out, uint64_t v);
uint16_t get16(const uint8_t *p);
uint32_t get32(const uint8_t *p);
uint64_t get64(const uint8_t *p);

// Everything the central directory says about one member. The extra field
// here never holds a ZIP64 field: that is rebuilt from the values on output.
struct CentralEntry {
    uint16_t madeBy = kVersionMadeBy;
    uint16_t needed = 20;
    uint16_t flags = 0;
    uint16_t method = kMethodDeflated;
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
    uint16_t needed = 20;
    uint16_t flags = 0;
    uint16_t method = kMethodDeflated;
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

struct EndRecord {
    uint32_t thisDisk = 0;       // 0-based
    uint32_t cdStartDisk = 0;
    uint64_t entriesOnDisk = 0;
    uint64_t entries = 0;
    uint64_t cdSize = 0;
    uint64_t cdOffset = 0;       // relative to its disk
    uint64_t end64Offset = 0;    // where the ZIP64 end record goes, when one is needed
    std::string comment;
};

// True when the classic end record cannot hold the values.
bool needsZip64End(const EndRecord &r);

// The ZIP64 end record and locator (when needed) followed by the classic end record.
void appendEnd(Bytes &out, const EndRecord &r);

// MS-DOS date and time of a Unix time, in local time (as every ZIP tool
// reads them). Times before 1980 become 1980-01-01.
void toDosTime(int64_t unixTime, uint16_t &dosTime, uint16_t &dosDate);
int64_t fromDosTime(uint16_t dosTime, uint16_t dosDate);

// Extended timestamp extra: modification (and access, local only) time.
std::string timestampExtra(int64_t mtime, int64_t atime, bool local);

// The value of a 32-bit timestamp extra's modification time, if present.
bool readTimestampExtra(const std::string &extra, int64_t &mtime);

// The extra field without any field of the given id.
std::string stripExtraField(const std::string &extra, uint16_t id);

} // namespace kavo::zipwrite
