/*
 * Reads the extra fields it understands (ZIP64 values, extended timestamp, PKWARE Unix time, Unix
 * uid/gid, AES) from a payload that forEachExtra has already split out. It also builds the ZIP64,
 * timestamp and AES fields for writing. Each reader checks the remaining length before each load
 * and returns false or no value on a short payload. Each builder appends id, size and payload to
 * the caller's string.
 */
#include "zipcore/Extras.h"

#include "zipcore/ByteOrder.h"
#include "zipcore/Format.h"

#include <cstdint>

namespace kavo::zip {

bool readZip64Extra(const uint8_t *payload, size_t size, Zip64Fields &fields, bool wantUncompressed,
                    bool wantCompressed, bool wantOffset, bool wantDisk)
{
    size_t pos = 0;
    auto take64 = [&](uint64_t &v) {
        // pos grows only after this check passes, so size - pos cannot wrap.
        if (size - pos < 8)
            return false;
        v = load64(payload + pos);
        pos += 8;
        return true;
    };
    if (wantUncompressed && !take64(fields.uncompressedSize))
        return false;
    if (wantCompressed && !take64(fields.compressedSize))
        return false;
    if (wantOffset && !take64(fields.localOffset))
        return false;
    if (wantDisk) {
        if (size - pos < 4)
            return false;
        // The disk number is 4 bytes and comes after any 8-byte values that were asked for.
        fields.diskStart = load32(payload + pos);
    }
    return true;
}

std::optional<int64_t> readTimestampExtra(const uint8_t *payload, size_t size)
{
    // Flag bit 0 says the modification time follows the flags byte; it is signed, so times before
    // 1970 come out negative.
    if (size < 5 || !(payload[0] & 1))
        return std::nullopt;
    return static_cast<int64_t>(static_cast<int32_t>(load32(payload + 1)));
}

std::optional<int64_t> readPkwareUnixTime(const uint8_t *payload, size_t size)
{
    if (size < 8)
        return std::nullopt;
    // Bytes 0..3 hold the access time; the modification time is read as unsigned.
    return static_cast<int64_t>(load32(payload + 4));
}

std::optional<UnixOwner> readUnixOwnerExtra(const uint8_t *payload, size_t size)
{
    // Version 1 is required, plus room for at least the uid length byte.
    if (size < 3 || payload[0] != 1)
        return std::nullopt;
    size_t pos = 1;
    auto takeId = [&](uint32_t &v) {
        if (pos >= size)
            return false;
        const uint8_t len = payload[pos++];
        // An id is little-endian with a length byte in front, so bytes 0x02 0xE8 0x03 give 1000; a
        // length over 8 or beyond the payload, or a value over 32 bits, fails.
        if (len > 8 || len > size - pos)
            return false;
        uint64_t value = 0;
        for (uint8_t i = 0; i < len; ++i)
            value |= uint64_t(payload[pos + i]) << (8 * i);
        if (value > 0xffffffffu)
            return false;
        v = static_cast<uint32_t>(value);
        pos += len;
        return true;
    };
    UnixOwner owner;
    if (!takeId(owner.uid) || !takeId(owner.gid))
        return std::nullopt;
    return owner;
}

std::optional<AesExtra> readAesExtra(const uint8_t *payload, size_t size)
{
    // Seven bytes: version (2), vendor "AE" (2), strength (1), method (2).
    if (size < 7 || payload[2] != 'A' || payload[3] != 'E')
        return std::nullopt;
    AesExtra aes;
    aes.vendorVersion = load16(payload);
    aes.strength = payload[4];
    aes.method = load16(payload + 5);
    return aes;
}

std::string withoutExtra(std::string_view extra, uint16_t id)
{
    std::string out;
    forEachExtra(reinterpret_cast<const uint8_t *>(extra.data()), extra.size(),
                 [&](uint16_t fieldId, const uint8_t *payload, size_t len) {
                     if (fieldId != id)
                         out.append(reinterpret_cast<const char *>(payload) - 4, 4 + len);
                 });
    return out;
}

void appendZip64Extra(std::string &out, std::optional<uint64_t> uncompressed, std::optional<uint64_t> compressed,
                      std::optional<uint64_t> localOffset, std::optional<uint32_t> diskStart)
{
    std::string payload;
    // Only present values are written, in the fixed order; compressed size and offset alone give a
    // 16-byte payload.
    for (const auto &v : {uncompressed, compressed, localOffset})
        if (v)
            append64(payload, *v);
    if (diskStart)
        append32(payload, *diskStart);
    append16(out, kExtraZip64);
    append16(out, static_cast<uint16_t>(payload.size()));
    out += payload;
}

void appendTimestampExtra(std::string &out, int64_t mtime, int64_t atime, bool local)
{
    auto fits32 = [](int64_t t) { return t >= INT32_MIN && t <= INT32_MAX; };
    if (!fits32(mtime))
        return;
    if (!fits32(atime))
        atime = mtime;
    append16(out, kExtraTimestamp);
    // 9 is the flags byte plus two 4-byte times; 5 is the flags byte and mtime.
    append16(out, local ? 9 : 5);
    out.push_back(3); // both times are set; the central copy carries only the first
    append32(out, static_cast<uint32_t>(static_cast<int32_t>(mtime)));
    if (local)
        append32(out, static_cast<uint32_t>(static_cast<int32_t>(atime)));
}

void appendAesExtra(std::string &out, uint16_t version, uint8_t strength, uint16_t method)
{
    append16(out, kExtraAes);
    append16(out, 7);
    append16(out, version);
    out += "AE";
    out.push_back(static_cast<char>(strength));
    append16(out, method);
}

} // namespace kavo::zip
