#include "zipcore/Extras.h"

#include "zipcore/ByteOrder.h"
#include "zipcore/Format.h"

namespace kavo::zip {

bool readZip64Extra(const uint8_t *payload, size_t size, Zip64Fields &fields, bool wantUncompressed,
                    bool wantCompressed, bool wantOffset, bool wantDisk)
{
    size_t pos = 0;
    auto take64 = [&](uint64_t &v) {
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
        fields.diskStart = load32(payload + pos);
    }
    return true;
}

std::optional<int64_t> readTimestampExtra(const uint8_t *payload, size_t size)
{
    if (size < 5 || !(payload[0] & 1))
        return std::nullopt;
    return static_cast<int64_t>(static_cast<int32_t>(load32(payload + 1)));
}

std::optional<int64_t> readPkwareUnixTime(const uint8_t *payload, size_t size)
{
    if (size < 8)
        return std::nullopt;
    return static_cast<int64_t>(load32(payload + 4));
}

std::optional<UnixOwner> readUnixOwnerExtra(const uint8_t *payload, size_t size)
{
    if (size < 3 || payload[0] != 1)
        return std::nullopt;
    size_t pos = 1;
    auto takeId = [&](uint32_t &v) {
        if (pos >= size)
            return false;
        const uint8_t len = payload[pos++];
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
    if (size < 7 || payload[2] != 'A' || payload[3] != 'E')
        return std::nullopt;
    AesExtra aes;
    aes.vendorVersion = load16(payload);
    aes.strength = payload[4];
    aes.method = load16(payload + 5);
    return aes;
}

void appendZip64Extra(std::string &out, std::optional<uint64_t> uncompressed, std::optional<uint64_t> compressed,
                      std::optional<uint64_t> localOffset)
{
    uint8_t buf[4 + 24];
    size_t len = 0;
    for (const auto &v : {uncompressed, compressed, localOffset})
        if (v) {
            store64(buf + 4 + len, *v);
            len += 8;
        }
    store16(buf, kExtraZip64);
    store16(buf + 2, static_cast<uint16_t>(len));
    out.append(reinterpret_cast<const char *>(buf), 4 + len);
}

void appendTimestampExtra(std::string &out, int64_t mtimeUtc)
{
    uint8_t buf[9];
    store16(buf, kExtraTimestamp);
    store16(buf + 2, 5);
    buf[4] = 1;
    store32(buf + 5, static_cast<uint32_t>(mtimeUtc));
    out.append(reinterpret_cast<const char *>(buf), sizeof buf);
}

void appendUnixOwnerExtra(std::string &out, uint32_t uid, uint32_t gid)
{
    uint8_t buf[15];
    store16(buf, kExtraUnixUidGid);
    store16(buf + 2, 11);
    buf[4] = 1;
    buf[5] = 4;
    store32(buf + 6, uid);
    buf[10] = 4;
    store32(buf + 11, gid);
    out.append(reinterpret_cast<const char *>(buf), sizeof buf);
}

} // namespace kavo::zip
