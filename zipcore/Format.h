#pragma once
// ZIP format constants and the fixed parts of its records.
//
// Sizes are those of the fixed parts; names, extras and comments follow them.
// All multi-byte values are little-endian (ByteOrder.h). Used by both engine
// libraries: the reader parses with these, the writer emits with them.
#include <cstdint>

namespace kavo::zip {

// Signatures.
inline constexpr uint32_t kLocalHeaderSig = 0x04034b50;
inline constexpr uint32_t kCentralHeaderSig = 0x02014b50;
inline constexpr uint32_t kEndOfCentralDirSig = 0x06054b50;
inline constexpr uint32_t kZip64EndOfCentralDirSig = 0x06064b50;
inline constexpr uint32_t kZip64LocatorSig = 0x07064b50;
inline constexpr uint32_t kDataDescriptorSig = 0x08074b50;
inline constexpr uint32_t kSpanningSig = 0x08074b50;      // first 4 bytes of disk 1 of a spanned set
inline constexpr uint32_t kSpanningTempSig = 0x30304b50;  // "PK00": single-disk archive written as spanned

// Fixed sizes.
inline constexpr uint32_t kLocalHeaderSize = 30;
inline constexpr uint32_t kCentralHeaderSize = 46;
inline constexpr uint32_t kEndOfCentralDirSize = 22;
inline constexpr uint32_t kZip64EndOfCentralDirSize = 56;
inline constexpr uint32_t kZip64LocatorSize = 20;
inline constexpr uint32_t kMaxCommentSize = 0xffff;

// Local header field offsets.
namespace lfh {
inline constexpr int kVersionNeeded = 4, kFlags = 6, kMethod = 8, kTime = 10, kDate = 12, kCrc = 14,
                     kCompressedSize = 18, kUncompressedSize = 22, kNameLength = 26, kExtraLength = 28;
}

// Central header field offsets.
namespace cdh {
inline constexpr int kVersionMadeBy = 4, kVersionNeeded = 6, kFlags = 8, kMethod = 10, kTime = 12, kDate = 14,
                     kCrc = 16, kCompressedSize = 20, kUncompressedSize = 24, kNameLength = 28,
                     kExtraLength = 30, kCommentLength = 32, kDiskStart = 34, kInternalAttr = 36,
                     kExternalAttr = 38, kLocalOffset = 42;
}

// End of central directory field offsets.
namespace eocd {
inline constexpr int kThisDisk = 4, kCdDisk = 6, kEntriesThisDisk = 8, kEntriesTotal = 10, kCdSize = 12,
                     kCdOffset = 16, kCommentLength = 20;
}

// ZIP64 end of central directory field offsets.
namespace eocd64 {
inline constexpr int kRecordSize = 4, kVersionMadeBy = 12, kVersionNeeded = 14, kThisDisk = 16, kCdDisk = 20,
                     kEntriesThisDisk = 24, kEntriesTotal = 32, kCdSize = 40, kCdOffset = 48;
}

// ZIP64 locator field offsets.
namespace loc64 {
inline constexpr int kEocd64Disk = 4, kEocd64Offset = 8, kTotalDisks = 16;
}

// General purpose flags.
inline constexpr uint16_t kFlagEncrypted = 0x0001;
inline constexpr uint16_t kFlagDataDescriptor = 0x0008;
inline constexpr uint16_t kFlagPatched = 0x0020;
inline constexpr uint16_t kFlagStrongEncryption = 0x0040;
inline constexpr uint16_t kFlagUtf8 = 0x0800;
inline constexpr uint16_t kFlagMaskedHeaders = 0x2000;

// Compression methods.
inline constexpr uint16_t kMethodStored = 0;
inline constexpr uint16_t kMethodDeflated = 8;
inline constexpr uint16_t kMethodDeflate64 = 9;
inline constexpr uint16_t kMethodAes = 99; // AES encryption: the real method is in the 0x9901 extra

// Extra field ids.
inline constexpr uint16_t kExtraZip64 = 0x0001;
inline constexpr uint16_t kExtraPkwareUnix = 0x000d;  // PKWARE Unix: atime, mtime, uid, gid
inline constexpr uint16_t kExtraTimestamp = 0x5455;   // extended timestamp (UTC seconds)
inline constexpr uint16_t kExtraUnixUidGid = 0x7875;  // Info-ZIP new Unix uid/gid
inline constexpr uint16_t kExtraUnicodePath = 0x7075; // Info-ZIP Unicode path
inline constexpr uint16_t kExtraAes = 0x9901;         // AES encryption (AE-1, AE-2)

// Host systems (high byte of "version made by").
inline constexpr uint8_t kHostMsDos = 0;
inline constexpr uint8_t kHostUnix = 3;
inline constexpr uint8_t kHostNtfs = 10;
// The number Windows tools actually write for NTFS (the format's list says 10).
inline constexpr uint8_t kHostNtfsAsWritten = 11;
inline constexpr uint8_t kHostVfat = 14;
inline constexpr uint8_t kHostOsx = 19;

// Versions written to "version needed".
inline constexpr uint16_t kVersionDefault = 10;
inline constexpr uint16_t kVersionDeflate = 20;
inline constexpr uint16_t kVersionZip64 = 45;
// AES-encrypted members (method 99), as the format's notes give it.
inline constexpr uint16_t kVersionAes = 51;
// Written as "made by": Unix, format version 3.0.
inline constexpr uint16_t kVersionMadeByUnix = (uint16_t(kHostUnix) << 8) | 30;

// Values that say "see the ZIP64 extra".
inline constexpr uint32_t kZip64Marker32 = 0xffffffff;
inline constexpr uint16_t kZip64Marker16 = 0xffff;

// MS-DOS attribute bits in the low byte of the external attributes.
inline constexpr uint32_t kDosReadOnly = 0x01;
inline constexpr uint32_t kDosHidden = 0x02;
inline constexpr uint32_t kDosSystem = 0x04;
inline constexpr uint32_t kDosDirectory = 0x10;
inline constexpr uint32_t kDosArchive = 0x20;

// Traditional encryption header and the overheads of AES encryption.
inline constexpr uint32_t kPkwareHeaderSize = 12;
inline constexpr uint32_t kAesAuthCodeSize = 10;
inline constexpr uint32_t kAesPasswordVerifierSize = 2;

// The 0x9901 extra: AE-1 keeps the CRC, AE-2 writes 0 there and lets the
// authentication code alone vouch for the data; strength 3 is AES-256.
inline constexpr uint16_t kAesVersionAe1 = 1;
inline constexpr uint16_t kAesVersionAe2 = 2;
inline constexpr uint8_t kAesStrength256 = 3;
inline constexpr uint32_t kAesSalt256Size = 16;
// Below this size a member is written as AE-2: the CRC of a few bytes would
// tell what they are without the password.
inline constexpr uint64_t kAesCrcHidingLimit = 20;

} // namespace kavo::zip
