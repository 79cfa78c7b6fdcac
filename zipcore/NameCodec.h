#pragma once
// Member names: decoding what other tools wrote, encoding what we write.
//
// Reading order: the Info-ZIP Unicode path extra (0x7075) when its CRC matches
// the raw header name, else UTF-8 when flag bit 11 is set, else CP437 (the
// code page of the original format). We write UTF-8 with bit 11 when the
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

// Decodes a raw header name. `unicodeExtra` is the payload of a 0x7075 extra
// (empty when absent). Sets usedUtf8 when the result came from UTF-8 data.
// Returns a view of `raw` itself when no conversion is needed, else a view of
// `scratch`. `host` is the high byte of "version made by": Unix tools store
// names in the locale's encoding without bit 11, which today is UTF-8, so a
// Unix name that is valid UTF-8 is taken as such before falling back to CP437.
std::string_view decodeMemberName(std::string_view raw, uint16_t flags, std::string_view unicodeExtra,
                                  std::string &scratch, bool &usedUtf8, uint8_t host = 0);

// Archives made on FAT, NTFS and VFAT hosts may separate folders with a
// backslash (a character Windows never allows in a name); everywhere else a
// backslash is part of the name. Returns name with the separators as '/',
// converted in scratch when it had to change.
std::string_view folderSeparatorsOf(std::string_view name, uint8_t host, std::string &scratch);

} // namespace kavo::zip
