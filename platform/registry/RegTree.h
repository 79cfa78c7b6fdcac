#pragma once
// The in-memory key tree of one root and its text form, the format of .reg
// exports:
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\SOFTWARE\Velmar\Kavo32]
//   "SplitterPOS1"="45"
//   @="the default value"
//   "Count"=dword:0000002a
//   "Image"=hex:05,00,00,00,00,00,00,00,00,00,00,00,00,00,f0,3f
//   "Raw"=hex(2):41,42,00
//
// Texts are UTF-8 (not the ANSI code page of REGEDIT4 nor the UTF-16 of version
// 5 files). A REG_SZ is written in quotes when it is a NUL-terminated text with
// no control characters and valid UTF-8, else as hex(1). Inside quotes \\ and \"
// stand for \ and ". Every key is written, also an empty one, so that keys
// created without values persist. Reading also accepts CRLF line ends, a UTF-8
// byte order mark, ";" comments, hex lines continued with a trailing backslash,
// and the import forms [-Key] and "Name"=- (delete).
#include "platform/registry/Registry.h"

#include <map>
#include <optional>

namespace kavo::reg {

// The case-insensitive form of a name: upper case for ASCII, Latin-1, Latin
// Extended-A, Greek and Cyrillic (as Windows compares key and value names);
// other characters and invalid UTF-8 stay as they are.
std::string FoldName(std::string_view name);
bool SameName(std::string_view a, std::string_view b);

// A name is storable when it has no control characters (U+0000-U+001F, U+007F).
bool ValidName(std::string_view name);

struct RegKey {
    std::string name;  // as first created
    std::vector<ValueEntry> values;  // in the order first stored
    std::map<std::string, std::unique_ptr<RegKey>> subKeys;  // by FoldName

    ValueEntry *FindValue(std::string_view valueName);
    RegKey *Find(const KeyPath &path);  // null when missing; empty path = this
    // Creates what is missing; sets *created when the last component was new.
    RegKey *Create(const KeyPath &path, bool *created = nullptr);
    // Sets or replaces; a replaced value keeps its place and takes the new name's case.
    void SetValue(const ValueEntry &value);
    bool DeleteValue(std::string_view valueName);
};

struct ParseResult {
    std::optional<RegKey> root;  // empty when the text is not a valid store
    std::string error;           // "line N: what"
};

// Parses a whole file for the root named rootName ("HKEY_CURRENT_USER"); key
// lines must begin with that name.
ParseResult ParseRegText(std::string_view text, std::string_view rootName);

// The text of a whole file.
std::string FormatRegText(const RegKey &root, std::string_view rootName);

}  // namespace kavo::reg
