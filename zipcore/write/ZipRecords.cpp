// ZIP records as written by kvzip (see ZipRecords.h).
#include "zipcore/write/ZipRecords.h"

#include <climits>
#include <cstdint>
#include <ctime>

namespace kavo::zipwrite {

void put16(Bytes &out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void put32(Bytes &out, uint32_t v)
{
    put16(out, uint16_t(v));
    put16(out, uint16_t(v >> 16));
}

void put64(Bytes &out, uint64_t v)
{
    put32(out, uint32_t(v));
    put32(out, uint32_t(v >> 32));
}

uint16_t get16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t get32(const uint8_t *p) { return get16(p) | (uint32_t(get16(p + 2)) << 16); }
uint64_t get64(const uint8_t *p) { return get32(p) | (uint64_t(get32(p + 4)) << 32); }

static void putBytes(Bytes &out, const std::string &s) { out.insert(out.end(), s.begin(), s.end()); }

void appendCentral(Bytes &out, const CentralEntry &e)
{
    Bytes z64;
    if (e.uncompressedSize >= kMax32)
        put64(z64, e.uncompressedSize);
    if (e.compressedSize >= kMax32)
        put64(z64, e.compressedSize);
    if (e.localOffset >= kMax32)
        put64(z64, e.localOffset);
    if (e.diskStart >= kMax16)
        put32(z64, e.diskStart);
    std::string extra = e.extra;
    uint16_t needed = e.needed;
    if (!z64.empty()) {
        Bytes head;
        put16(head, kExtraZip64);
        put16(head, uint16_t(z64.size()));
        extra.insert(0, std::string(head.begin(), head.end()) + std::string(z64.begin(), z64.end()));
        if (needed < 45)
            needed = 45;
    }
    put32(out, kSigCentral);
    put16(out, e.madeBy);
    put16(out, needed);
    put16(out, e.flags);
    put16(out, e.method);
    put16(out, e.dosTime);
    put16(out, e.dosDate);
    put32(out, e.crc);
    put32(out, e.compressedSize >= kMax32 ? kMax32 : uint32_t(e.compressedSize));
    put32(out, e.uncompressedSize >= kMax32 ? kMax32 : uint32_t(e.uncompressedSize));
    put16(out, uint16_t(e.name.size()));
    put16(out, uint16_t(extra.size()));
    put16(out, uint16_t(e.comment.size()));
    put16(out, e.diskStart >= kMax16 ? uint16_t(kMax16) : uint16_t(e.diskStart));
    put16(out, e.internalAttr);
    put32(out, e.externalAttr);
    put32(out, e.localOffset >= kMax32 ? kMax32 : uint32_t(e.localOffset));
    putBytes(out, e.name);
    putBytes(out, extra);
    putBytes(out, e.comment);
}

void appendLocal(Bytes &out, const LocalHeader &h)
{
    bool zip64 = h.zip64 || h.uncompressedSize >= kMax32 || h.compressedSize >= kMax32;
    bool descriptor = (h.flags & kFlagDescriptor) != 0;
    std::string extra = h.extra;
    uint16_t needed = h.needed;
    if (zip64) {
        Bytes z;
        put16(z, kExtraZip64);
        put16(z, 16);
        put64(z, descriptor ? 0 : h.uncompressedSize);
        put64(z, descriptor ? 0 : h.compressedSize);
        extra.insert(0, std::string(z.begin(), z.end()));
        if (needed < 45)
            needed = 45;
    }
    put32(out, kSigLocal);
    put16(out, needed);
    put16(out, h.flags);
    put16(out, h.method);
    put16(out, h.dosTime);
    put16(out, h.dosDate);
    put32(out, descriptor ? 0 : h.crc);
    if (zip64) {
        put32(out, kMax32);
        put32(out, kMax32);
    } else {
        put32(out, descriptor ? 0 : uint32_t(h.compressedSize));
        put32(out, descriptor ? 0 : uint32_t(h.uncompressedSize));
    }
    put16(out, uint16_t(h.name.size()));
    put16(out, uint16_t(extra.size()));
    putBytes(out, h.name);
    putBytes(out, extra);
}

void appendDescriptor(Bytes &out, uint32_t crc, uint64_t compressed, uint64_t uncompressed, bool zip64)
{
    put32(out, kSigDescriptor);
    put32(out, crc);
    if (zip64) {
        put64(out, compressed);
        put64(out, uncompressed);
    } else {
        put32(out, uint32_t(compressed));
        put32(out, uint32_t(uncompressed));
    }
}

bool needsZip64End(const EndRecord &r)
{
    return r.thisDisk >= kMax16 || r.cdStartDisk >= kMax16 || r.entriesOnDisk >= kMax16 ||
           r.entries >= kMax16 || r.cdSize >= kMax32 || r.cdOffset >= kMax32;
}

void appendEnd(Bytes &out, const EndRecord &r)
{
    bool zip64 = needsZip64End(r);
    if (zip64) {
        put32(out, kSigEnd64);
        put64(out, 44);
        put16(out, kVersionMadeBy);
        put16(out, 45);
        put32(out, r.thisDisk);
        put32(out, r.cdStartDisk);
        put64(out, r.entriesOnDisk);
        put64(out, r.entries);
        put64(out, r.cdSize);
        put64(out, r.cdOffset);
        put32(out, kSigLocator64);
        put32(out, r.thisDisk);
        put64(out, r.end64Offset);
        put32(out, r.thisDisk + 1);
    }
    auto clamp16 = [&](uint64_t v) { return zip64 && v >= kMax16 ? uint16_t(kMax16) : uint16_t(v); };
    auto clamp32 = [&](uint64_t v) { return zip64 && v >= kMax32 ? kMax32 : uint32_t(v); };
    put32(out, kSigEnd);
    put16(out, clamp16(r.thisDisk));
    put16(out, clamp16(r.cdStartDisk));
    put16(out, clamp16(r.entriesOnDisk));
    put16(out, clamp16(r.entries));
    put32(out, clamp32(r.cdSize));
    put32(out, clamp32(r.cdOffset));
    put16(out, uint16_t(r.comment.size()));
    putBytes(out, r.comment);
}

void toDosTime(int64_t unixTime, uint16_t &dosTime, uint16_t &dosDate)
{
    time_t t = time_t(unixTime);
    struct tm tm {};
    if (!localtime_r(&t, &tm) || tm.tm_year < 80) {
        dosTime = 0;
        dosDate = (1 << 5) | 1;
        return;
    }
    if (tm.tm_year > 207) {
        tm = {};
        tm.tm_year = 207;
        tm.tm_mon = 11;
        tm.tm_mday = 31;
        tm.tm_hour = 23;
        tm.tm_min = 59;
        tm.tm_sec = 58;
    }
    dosTime = uint16_t((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    dosDate = uint16_t(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

int64_t fromDosTime(uint16_t dosTime, uint16_t dosDate)
{
    struct tm tm {};
    tm.tm_year = ((dosDate >> 9) & 0x7f) + 80;
    tm.tm_mon = ((dosDate >> 5) & 0x0f) - 1;
    tm.tm_mday = dosDate & 0x1f;
    tm.tm_hour = (dosTime >> 11) & 0x1f;
    tm.tm_min = (dosTime >> 5) & 0x3f;
    tm.tm_sec = (dosTime & 0x1f) * 2;
    tm.tm_isdst = -1;
    return int64_t(mktime(&tm));
}

static bool fitsSigned32(int64_t t) { return t >= INT32_MIN && t <= INT32_MAX; }

std::string timestampExtra(int64_t mtime, int64_t atime, bool local)
{
    if (!fitsSigned32(mtime))
        return {};
    if (!fitsSigned32(atime))
        atime = mtime;
    Bytes b;
    put16(b, kExtraTimestamp);
    put16(b, local ? 9 : 5);
    b.push_back(3); // both times in the local copy; the central copy holds only the first
    put32(b, uint32_t(int32_t(mtime)));
    if (local)
        put32(b, uint32_t(int32_t(atime)));
    return std::string(b.begin(), b.end());
}

bool readTimestampExtra(const std::string &extra, int64_t &mtime)
{
    const auto *p = reinterpret_cast<const uint8_t *>(extra.data());
    size_t n = extra.size(), i = 0;
    while (n - i >= 4) {
        uint16_t id = get16(p + i), len = get16(p + i + 2);
        if (len > n - i - 4)
            return false;
        if (id == kExtraTimestamp && len >= 5 && (p[i + 4] & 1)) {
            mtime = int32_t(get32(p + i + 5));
            return true;
        }
        i += 4 + len;
    }
    return false;
}

std::string stripExtraField(const std::string &extra, uint16_t id)
{
    const auto *p = reinterpret_cast<const uint8_t *>(extra.data());
    size_t n = extra.size(), i = 0;
    std::string out;
    while (n - i >= 4) {
        uint16_t fid = get16(p + i), len = get16(p + i + 2);
        if (len > n - i - 4)
            break; // a malformed tail is dropped rather than copied on
        if (fid != id)
            out.append(extra, i, 4 + len);
        i += 4 + len;
    }
    return out;
}

} // namespace kavo::zipwrite
