#pragma once
// Extra fields: finding them, reading the ones we understand, and building
// the ones we write.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavo::zip {

// Calls fn(id, payload) for every well-formed extra field; stops at the first
// field whose size runs past the end (such a tail is ignored, as other tools do).
template <typename Fn> void forEachExtra(const uint8_t *extra, size_t size, Fn &&fn)
{
    size_t pos = 0;
    while (size - pos >= 4) {
        const uint16_t id = static_cast<uint16_t>(extra[pos] | (extra[pos + 1] << 8));
        const uint16_t len = static_cast<uint16_t>(extra[pos + 2] | (extra[pos + 3] << 8));
        if (len > size - pos - 4)
            return;
        fn(id, extra + pos + 4, static_cast<size_t>(len));
        pos += 4 + size_t(len);
    }
}

// The ZIP64 extra holds, in this order, only the fields whose 32-bit (or
// 16-bit) header value is the marker. On entry the values are the header's;
// marked ones are replaced. Returns false when a marked field is missing.
struct Zip64Fields {
    uint64_t uncompressedSize;
    uint64_t compressedSize;
    uint64_t localOffset;
    uint32_t diskStart;
};
bool readZip64Extra(const uint8_t *payload, size_t size, Zip64Fields &fields, bool wantUncompressed,
                    bool wantCompressed, bool wantOffset, bool wantDisk);

// 0x5455: modification time in UTC seconds, when its flag says it is present.
std::optional<int64_t> readTimestampExtra(const uint8_t *payload, size_t size);

// 0x000d: the modification time (unsigned 32-bit seconds) after the access time.
std::optional<int64_t> readPkwareUnixTime(const uint8_t *payload, size_t size);

// 0x7875 version 1: uid and gid of any width up to 4 bytes.
struct UnixOwner {
    uint32_t uid = 0;
    uint32_t gid = 0;
};
std::optional<UnixOwner> readUnixOwnerExtra(const uint8_t *payload, size_t size);

// 0x9901: AES encryption.
struct AesExtra {
    uint16_t vendorVersion = 0; // 1 = AE-1 (CRC kept), 2 = AE-2 (CRC zero)
    uint8_t strength = 0;       // 1 = 128, 2 = 192, 3 = 256 bits
    uint16_t method = 0;        // the real compression method
};
std::optional<AesExtra> readAesExtra(const uint8_t *payload, size_t size);

// The extra field without any field of the given id; a malformed tail is
// dropped rather than copied on.
std::string withoutExtra(std::string_view extra, uint16_t id);

// Builders: each appends one complete extra field (id, size, payload).
// 0x0001 with the given values, in the order the format fixes.
void appendZip64Extra(std::string &out, std::optional<uint64_t> uncompressed, std::optional<uint64_t> compressed,
                      std::optional<uint64_t> localOffset, std::optional<uint32_t> diskStart);
// 0x5455: modification and access time in the local form, modification time
// alone in the central one (flags 3 in both). Nothing when mtime does not fit
// 32 bits; an access time that does not is given as mtime.
void appendTimestampExtra(std::string &out, int64_t mtime, int64_t atime, bool local);
// 0x9901: AE-1 or AE-2 (version), strength, and the member's real method.
void appendAesExtra(std::string &out, uint16_t version, uint8_t strength, uint16_t method);

} // namespace kavo::zip
