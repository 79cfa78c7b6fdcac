/*
 * Decodes and checks ZIP member names. It tests for ASCII and strict UTF-8, converts CP437 bytes
 * to UTF-8 and back through one table for bytes 0x80..0xFF, turns backslashes into slashes for
 * Windows hosts, and makes any byte string printable. decodeMemberName tries these in turn: a
 * Unicode path extra whose CRC matches, plain ASCII, UTF-8 when flagged or from a Unix host, and
 * CP437 otherwise. Results may point into raw, the extra or scratch, so those must outlive them.
 */
#include "zipcore/NameCodec.h"

#include "zipcore/ByteOrder.h"
#include "zipcore/Crc32.h"
#include "zipcore/Format.h"

#include <algorithm>

namespace kavo::zip {
namespace {

// Unicode code points of CP437 bytes 0x80..0xFF.
constexpr uint16_t kCp437High[128] = {
    0x00c7, 0x00fc, 0x00e9, 0x00e2, 0x00e4, 0x00e0, 0x00e5, 0x00e7,
    0x00ea, 0x00eb, 0x00e8, 0x00ef, 0x00ee, 0x00ec, 0x00c4, 0x00c5,
    0x00c9, 0x00e6, 0x00c6, 0x00f4, 0x00f6, 0x00f2, 0x00fb, 0x00f9,
    0x00ff, 0x00d6, 0x00dc, 0x00a2, 0x00a3, 0x00a5, 0x20a7, 0x0192,
    0x00e1, 0x00ed, 0x00f3, 0x00fa, 0x00f1, 0x00d1, 0x00aa, 0x00ba,
    0x00bf, 0x2310, 0x00ac, 0x00bd, 0x00bc, 0x00a1, 0x00ab, 0x00bb,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255d, 0x255c, 0x255b, 0x2510,
    0x2514, 0x2534, 0x252c, 0x251c, 0x2500, 0x253c, 0x255e, 0x255f,
    0x255a, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256c, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256b,
    0x256a, 0x2518, 0x250c, 0x2588, 0x2584, 0x258c, 0x2590, 0x2580,
    0x03b1, 0x00df, 0x0393, 0x03c0, 0x03a3, 0x03c3, 0x00b5, 0x03c4,
    0x03a6, 0x0398, 0x03a9, 0x03b4, 0x221e, 0x03c6, 0x03b5, 0x2229,
    0x2261, 0x00b1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00f7, 0x2248,
    0x00b0, 0x2219, 0x00b7, 0x221a, 0x207f, 0x00b2, 0x25a0, 0x00a0
};

// Three bytes at most suffice, since every table entry is below 0x10000.
void appendUtf8(uint32_t cp, std::string &out)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xc0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        out += static_cast<char>(0xe0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    }
}

} // namespace

bool isPlainAscii(std::string_view s)
{
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

bool isValidUtf8(std::string_view s)
{
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len;
        uint32_t cp;
        // The lead byte sets the length; a stray continuation byte or 0xF8..0xFF as lead fails.
        if ((c & 0xe0) == 0xc0) {
            len = 2;
            cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            len = 3;
            cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (static_cast<size_t>(len) > n - i)
            return false;
        for (int k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xc0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3f);
        }
        // Rejects overlong forms (0xC0 0xAF yields 0x2F, below 0x80), values past 0x10FFFF and
        // surrogates.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10ffff ||
            (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        i += len;
    }
    return true;
}

void appendCp437AsUtf8(std::string_view cp437, std::string &out)
{
    for (unsigned char c : cp437) {
        if (c < 0x80)
            out += static_cast<char>(c);
        else
            appendUtf8(kCp437High[c - 0x80], out);
    }
}

bool utf8ToCp437(std::string_view utf8, std::string &out)
{
    out.clear();
    size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        uint32_t cp;
        int len;
        // Only 2- and 3-byte sequences are tried; a 4-byte or truncated one returns false.
        if ((c & 0xe0) == 0xc0 && i + 1 < utf8.size()) {
            cp = ((c & 0x1fu) << 6) | (utf8[i + 1] & 0x3f);
            len = 2;
        } else if ((c & 0xf0) == 0xe0 && i + 2 < utf8.size()) {
            cp = ((c & 0x0fu) << 12) | ((utf8[i + 1] & 0x3fu) << 6) | (utf8[i + 2] & 0x3f);
            len = 3;
        } else {
            return false;
        }
        int found = -1;
        // A linear search of the 128 entries per character; on false, out keeps the partial
        // result.
        for (int k = 0; k < 128; ++k)
            if (kCp437High[k] == cp) {
                found = k;
                break;
            }
        if (found < 0)
            return false;
        out += static_cast<char>(0x80 + found);
        i += len;
    }
    return true;
}

std::string_view folderSeparatorsOf(std::string_view name, uint8_t host, std::string &scratch)
{
    const bool windowsHost = host == kHostMsDos || host == kHostNtfsAsWritten || host == kHostVfat;
    // The name is kept as it is for other hosts, when it has no backslash, or when a slash already
    // appears in it.
    if (!windowsHost || name.find('\\') == std::string_view::npos || name.find('/') != std::string_view::npos)
        return name;
    std::string converted(name); // name may lie in scratch already
    std::replace(converted.begin(), converted.end(), '\\', '/');
    scratch = std::move(converted);
    return scratch;
}

DecodedName decodeMemberName(std::string_view raw, uint16_t flags, std::string_view unicodeExtra, uint8_t host,
                             std::string &scratch)
{
    // 0x7075: version 1, CRC-32 of the raw header name, then the UTF-8 name.
    if (unicodeExtra.size() > 5 && unicodeExtra[0] == 1) {
        const uint32_t crc = load32(reinterpret_cast<const uint8_t *>(unicodeExtra.data()) + 1);
        const std::string_view name = unicodeExtra.substr(5);
        // The extra is used only when its CRC matches the header name and it is valid UTF-8;
        // otherwise the header name is decoded.
        if (crc == crc32(0, raw.data(), raw.size()) && isValidUtf8(name))
            return {name, true, false};
    }
    if (isPlainAscii(raw))
        return {raw, false, false};
    const bool unixHost = host == kHostUnix || host == kHostOsx;
    if ((flags & kFlagUtf8 || unixHost) && isValidUtf8(raw))
        return {raw, true, false};
    // Non-UTF-8 from a Unix host without the flag is returned raw with the last field set, not
    // read as CP437.
    if (unixHost && !(flags & kFlagUtf8))
        return {raw, false, true};
    // scratch is cleared first, so a result pointing into it from an earlier call is lost.
    scratch.clear();
    appendCp437AsUtf8(raw, scratch);
    return {scratch, false, false};
}

void appendReadableName(std::string_view bytes, std::string &out)
{
    size_t i = 0;
    while (i < bytes.size()) {
        // The UTF-8 character starting here, if a valid one does (at most 4 bytes).
        size_t len = 0;
        // Tries lengths 1 to 4 and keeps the shortest valid one; 0xC3 0xA9 fails at 1 and passes
        // at 2.
        for (size_t k = 1; k <= 4 && i + k <= bytes.size(); ++k)
            if (isValidUtf8(bytes.substr(i, k))) {
                len = k;
                break;
            }
        if (len) {
            out.append(bytes.substr(i, len));
            i += len;
        } else {
            // An undecodable byte becomes one fixed three-byte replacement, and scanning resumes
            // at the next byte.
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
}

} // namespace kavo::zip
