#pragma once
// Member names: decoding what other tools wrote, encoding what we write.
//
// Reading order: the Info-ZIP Unicode path extra (0x7075) when its CRC matches
// the raw header name, else UTF-8 when flag bit 11 is set, else the bytes of
// a Unix name, else CP437 (the code page of the original format). We write UTF-8 with bit 11 when the
// name is not plain ASCII.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kavo::zip {

bool isPlainAscii(std::string_view s);
bool isValidUtf8(std::string_view s);

// Appends the UTF-8 form of CP437 bytes to out.
void appendCp437AsUtf8(std::string_view cp437, std::string &out);

// Encodes UTF-8 text as CP437 when every character has a CP437 form.
bool utf8ToCp437(std::string_view utf8, std::string &out);

struct DecodedName {
    std::string_view name; // UTF-8, or the raw bytes when `bytes` is set
    bool utf8 = false;     // taken from UTF-8 data (bit 11, the Unicode path extra, a Unix name)
    bool bytes = false;    // a Unix name that is not UTF-8: kept as the bytes it was made with
};

// Decodes a raw header name. `unicodeExtra` is the payload of a 0x7075 extra
// (empty when absent); `host` is the high byte of "version made by". The name
// is a view of `raw` itself when no conversion is needed, else of `scratch`.
// Unix tools store names in the locale's encoding without bit 11: today that
// is UTF-8, and a name that is not comes from an older locale (Latin-1, EUC,
// Shift-JIS) nobody can tell apart, so it stays the bytes it was made with,
// which is what the file was called there. Other hosts without bit 11 wrote
// CP437.
DecodedName decodeMemberName(std::string_view raw, uint16_t flags, std::string_view unicodeExtra, uint8_t host,
                             std::string &scratch);

// Appends a readable form of a name kept as bytes: valid UTF-8 stays, every
// other byte becomes U+FFFD, as file managers show such a file on disk.
void appendReadableName(std::string_view bytes, std::string &out);

// Archives made on FAT, NTFS and VFAT hosts may separate folders with a
// backslash (a character Windows never allows in a name), but only a name
// with no '/' at all does: next to a '/', a backslash is the second byte of
// a Shift-JIS character ("表" is 0x95 0x5C). Everywhere else a backslash is
// part of the name. Returns name with the separators as '/', converted in
// scratch when it had to change.
std::string_view folderSeparatorsOf(std::string_view name, uint8_t host, std::string &scratch);

} // namespace kavo::zip
