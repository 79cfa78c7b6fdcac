/*
 * Keeps one registry root as an in-memory tree of RegKey nodes and converts it to and from the
 * regedit text format. Names are compared through FoldName, a UTF-8 aware upper-casing that is
 * both the key of each subKeys map and the match test for values, so every lookup, creation and
 * deletion goes through the same folding. ParseRegText reads a whole file into a fresh root,
 * applying key lines, value lines and deletions in file order, and stops at the first bad line.
 * FormatRegText walks the tree depth first and writes each value in a quoted, dword or hex form.
 */
#include "platform/registry/RegTree.h"

#include <algorithm>
#include <cstdio>

namespace kavo::reg {
namespace {

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 when invalid.
size_t DecodeUtf8(std::string_view s, size_t i, char32_t *cp)
{
    // Bytes below 0x80 decode to themselves in one byte.
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        *cp = b0;
        return 1;
    }
    size_t len;
    char32_t c;
    // The lead byte sets the sequence length and its payload bits; a continuation byte (10xxxxxx)
    // or a lead above 0xF7 cannot start a sequence and gives 0.
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        c = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        c = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        c = b0 & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid rather than read past the end.
    if (i + len > s.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        c = (c << 6) | (b & 0x3F);
    }
    // minimum[len] is the smallest code point that needs len bytes, so overlong forms are refused
    // (C0 80 decodes to 0, below 0x80); values past 0x10FFFF, such as a lead of F5 or F4 90 80 80
    // (0x110000), and the surrogate range are refused too.
    static constexpr char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < minimum[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    *cp = c;
    return len;
}

// Inverse of DecodeUtf8 for a valid code point, with the same length thresholds: 0x178 becomes C5
// B8.
void EncodeUtf8(char32_t c, std::string *out)
{
    if (c < 0x80) {
        out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (c >> 6)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (c >> 12)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (c >> 18)));
        out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Maps a code point to its upper-case partner within the covered ranges; anything else comes back
// unchanged, so folding never fails.
char32_t UpperCase(char32_t c)
{
    if (c >= 'a' && c <= 'z')
        return c - 0x20;
    if (c < 0xE0)
        return c;
    // In this range the small letters sit 0x20 above their capitals, except 0xF7, which stays as
    // is.
    if (c <= 0xFE)
        return c == 0xF7 ? c : c - 0x20;
    // The capital of 0xFF lies outside this range, at 0x178.
    if (c == 0xFF)
        return 0x178;
    // Every code point up to 0x17F returns inside this block, so the tests below only see larger
    // values.
    if (c <= 0x17F) {  // Latin Extended-A: pairs
        // In these runs the capital is the even member of each pair: 0x101 folds to 0x100 and
        // 0x100 stays.
        if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
            return c & ~char32_t(1);
        // In these runs the capital is the odd member: 0x13A folds to 0x139 and 0x139 stays.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
            return (c & 1) ? c : c - 1;
        return c;
    }
    // 0x3C2 is left out so it can fold to 0x3A3 below; 0x3C3 minus 0x20 is also 0x3A3, so the two
    // compare equal.
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2)
        return c - 0x20;
    if (c == 0x3C2)
        return 0x3A3;
    if (c == 0x3AC)
        return 0x386;
    // 0x3AD to 0x3AF fold to 0x388 to 0x38A.
    if (c >= 0x3AD && c <= 0x3AF)
        return c - 0x25;
    if (c == 0x3CC)
        return 0x38C;
    // 0x3CD and 0x3CE fold to 0x38E and 0x38F.
    if (c == 0x3CD || c == 0x3CE)
        return c - 0x3F;
    if (c >= 0x430 && c <= 0x44F)
        return c - 0x20;
    // 0x450 to 0x45F fold to 0x400 to 0x40F, 0x50 below them rather than 0x20.
    if (c >= 0x450 && c <= 0x45F)
        return c - 0x50;
    return c;
}

// True when the whole text splits into valid sequences; an empty text is valid.
bool ValidUtf8(std::string_view s)
{
    char32_t c;
    for (size_t i = 0; i < s.size();) {
        const size_t n = DecodeUtf8(s, i, &c);
        if (!n)
            return false;
        i += n;
    }
    return true;
}

// ---- writing ----

void AppendQuoted(std::string_view text, std::string *out)
{
    // Only backslash and double quote are escaped; every other byte, a newline included, is copied
    // raw, so text passed here must not contain a line break or the line would split when read
    // back.
    out->push_back('"');
    for (char c : text) {
        if (c == '\\' || c == '"')
            out->push_back('\\');
        out->push_back(c);
    }
    out->push_back('"');
}

// A REG_SZ may be written in quotes only when it ends in a NUL, has no control byte (an embedded
// NUL included) before it, and is valid UTF-8 without it. {'a', 0} qualifies; {'a'} or empty data
// does not and is written as hex(1).
bool IsPlainText(const std::vector<BYTE> &data)
{
    if (data.empty() || data.back() != 0)
        return false;
    for (size_t i = 0; i + 1 < data.size(); ++i) {
        const BYTE b = data[i];
        if (b < 0x20 || b == 0x7F)
            return false;
    }
    return ValidUtf8(std::string_view(reinterpret_cast<const char *>(data.data()), data.size() - 1));
}

void AppendValue(const ValueEntry &v, std::string *out)
{
    // Kept so the wrap below counts columns from the start of this value's line, the name
    // included.
    const size_t lineStart = out->size();
    if (v.name.empty())
        out->push_back('@');
    else
        AppendQuoted(v.name, out);
    out->push_back('=');
    // The quoted form leaves out the final NUL, which ReadData appends again when reading.
    if (v.type == REG_SZ && IsPlainText(v.data)) {
        AppendQuoted(std::string_view(reinterpret_cast<const char *>(v.data.data()), v.data.size() - 1), out);
    } else if (v.type == REG_DWORD && v.data.size() == 4) {
        char buf[16];
        // The four bytes are little-endian: 2a 00 00 00 becomes dword:0000002a.
        const uint32_t d = uint32_t(v.data[0]) | uint32_t(v.data[1]) << 8 | uint32_t(v.data[2]) << 16 |
                           uint32_t(v.data[3]) << 24;
        std::snprintf(buf, sizeof buf, "dword:%08x", d);
        out->append(buf);
    } else {
        char buf[24];
        if (v.type == REG_BINARY)
            out->append("hex:");
        else {
            // Any other type is written with its number in hex, without padding: type 2 gives
            // hex(2):.
            std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
            out->append(buf);
        }
        // Wrapped as regedit does: lines of at most 80 columns, continued with a backslash.
        size_t column = out->size() - lineStart;
        for (size_t i = 0; i < v.data.size(); ++i) {
            std::snprintf(buf, sizeof buf, "%02x", v.data[i]);
            out->append(buf);
            column += 2;
            if (i + 1 < v.data.size()) {
                out->push_back(',');
                ++column;
                // A break comes only after a comma, never after the last byte. A continuation line
                // starts at column 2 and each byte adds 3 columns, so it breaks after 25 bytes at
                // column 77 and is 78 columns long with its backslash.
                if (column > 76) {
                    out->append("\\\n  ");
                    column = 2;
                }
            }
        }
    }
    out->push_back('\n');
}

// Writes a key block and then its subkeys depth first in map order, which is by folded name; each
// path is built from stored names, so it keeps the case each key was first created with.
void AppendKey(const RegKey &key, const std::string &path, bool isRoot, std::string *out)
{
    // The root gets a header only when it holds values; every other key is written even when
    // empty, so a key created without values survives a reload.
    if (!isRoot || !key.values.empty()) {
        out->push_back('[');
        out->append(path);
        out->append("]\n");
        for (const ValueEntry &v : key.values)
            AppendValue(v, out);
        // The blank line separates blocks and is skipped by ParseRegText.
        out->push_back('\n');
    }
    for (const auto &[folded, sub] : key.subKeys)
        AppendKey(*sub, path + "\\" + sub->name, false, out);
}

// ---- reading ----

bool HexDigit(char c, int *v)
{
    if (c >= '0' && c <= '9')
        *v = c - '0';
    else if (c >= 'a' && c <= 'f')
        *v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        *v = c - 'A' + 10;
    else
        return false;
    return true;
}

void SkipBlanks(std::string_view s, size_t *i)
{
    while (*i < s.size() && (s[*i] == ' ' || s[*i] == '\t'))
        ++*i;
}

// Reads a quoted text starting at s[*i] == '"'. \\ and \" are escapes; a
// backslash before anything else stays as it is (hand-written Windows paths).
bool ReadQuoted(std::string_view s, size_t *i, std::string *out)
{
    // On success *i ends just past the closing quote; false means no opening quote or a text that
    // ends before the closing one.
    if (*i >= s.size() || s[*i] != '"')
        return false;
    ++*i;
    out->clear();
    while (*i < s.size()) {
        const char c = s[*i];
        if (c == '"') {
            ++*i;
            return true;
        }
        if (c == '\\' && *i + 1 < s.size() && (s[*i + 1] == '\\' || s[*i + 1] == '"')) {
            out->push_back(s[*i + 1]);
            *i += 2;
            continue;
        }
        out->push_back(c);
        ++*i;
    }
    return false;
}

// Reads comma-separated bytes of exactly two hex digits each, blanks allowed around them; blank or
// empty input gives zero bytes, while a single digit or a trailing comma, as in "01,", fails.
bool ReadHexBytes(std::string_view s, std::vector<BYTE> *out)
{
    out->clear();
    size_t i = 0;
    SkipBlanks(s, &i);
    if (i == s.size())
        return true;
    while (true) {
        SkipBlanks(s, &i);
        int hi, lo;
        if (i + 1 >= s.size() || !HexDigit(s[i], &hi) || !HexDigit(s[i + 1], &lo))
            return false;
        out->push_back(static_cast<BYTE>(hi << 4 | lo));
        i += 2;
        SkipBlanks(s, &i);
        if (i == s.size())
            return true;
        if (s[i] != ',')
            return false;
        ++i;
    }
}

// Chooses the form by its prefix and sets the type and bytes together; any unknown form fails,
// which makes the caller fail the whole parse.
bool ReadData(std::string_view s, ValueEntry *v)
{
    if (!s.empty() && s[0] == '"') {
        size_t i = 0;
        std::string text;
        if (!ReadQuoted(s, &i, &text))
            return false;
        SkipBlanks(s, &i);
        if (i != s.size())
            return false;
        v->type = REG_SZ;
        // A quoted text becomes REG_SZ with a NUL appended, matching what AppendValue drops.
        v->data.assign(text.begin(), text.end());
        v->data.push_back(0);
        return true;
    }
    if (s.substr(0, 6) == "dword:") {
        std::string_view digits = s.substr(6);
        // Only trailing blanks are trimmed: "dword: 2a" still fails on the blank after the colon.
        while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\t'))
            digits.remove_suffix(1);
        // One to eight digits always fit 32 bits, so d cannot overflow: dword:2a gives 0x2a,
        // stored as 2a 00 00 00.
        if (digits.empty() || digits.size() > 8)
            return false;
        uint32_t d = 0;
        for (char c : digits) {
            int h;
            if (!HexDigit(c, &h))
                return false;
            d = d << 4 | uint32_t(h);
        }
        v->type = REG_DWORD;
        v->data = {BYTE(d), BYTE(d >> 8), BYTE(d >> 16), BYTE(d >> 24)};
        return true;
    }
    if (s.substr(0, 4) == "hex:") {
        v->type = REG_BINARY;
        return ReadHexBytes(s.substr(4), &v->data);
    }
    if (s.substr(0, 4) == "hex(") {
        // The first "):" ends the type; close between 5 and 12 allows one to eight hex digits, so
        // "hex():" and a nine-digit type fail. hex(2):41,42,00 gives type 2 and bytes 41 42 00.
        const size_t close = s.find("):");
        if (close == std::string_view::npos || close == 4 || close > 12)
            return false;
        uint32_t t = 0;
        for (char c : s.substr(4, close - 4)) {
            int h;
            if (!HexDigit(c, &h))
                return false;
            t = t << 4 | uint32_t(h);
        }
        v->type = t;
        return ReadHexBytes(s.substr(close + 2), &v->data);
    }
    return false;
}

}  // namespace

// Upper-cases each valid UTF-8 sequence through UpperCase and copies bytes that do not decode one
// at a time, so any byte string has a folded form, and names differing only in case within the
// covered ranges fold to the same text.
std::string FoldName(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size();) {
        char32_t c;
        const size_t n = DecodeUtf8(name, i, &c);
        if (!n) {
            out.push_back(name[i++]);
            continue;
        }
        EncodeUtf8(UpperCase(c), &out);
        i += n;
    }
    return out;
}

// Equality of folded forms: "Software" and "SOFTWARE" match.
bool SameName(std::string_view a, std::string_view b)
{
    return FoldName(a) == FoldName(b);
}

// Bytes of 0x80 and above pass, so multi-byte UTF-8 is allowed; the empty name is valid.
bool ValidName(std::string_view name)
{
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7F;
    });
}

// Linear search that folds every stored name on each call; returns the first match or null.
ValueEntry *RegKey::FindValue(std::string_view valueName)
{
    const std::string folded = FoldName(valueName);
    for (ValueEntry &v : values)
        if (FoldName(v.name) == folded)
            return &v;
    return nullptr;
}

// Each component is looked up by its folded form, the key of subKeys; an empty path returns this
// key itself.
RegKey *RegKey::Find(const KeyPath &path)
{
    RegKey *key = this;
    for (const std::string &component : path) {
        auto it = key->subKeys.find(FoldName(component));
        if (it == key->subKeys.end())
            return nullptr;
        key = it->second.get();
    }
    return key;
}

RegKey *RegKey::Create(const KeyPath &path, bool *created)
{
    RegKey *key = this;
    bool made = false;
    for (const std::string &component : path) {
        // operator[] inserts an empty slot for a missing component, which is filled next; an
        // existing slot keeps the name it was first created with.
        auto &slot = key->subKeys[FoldName(component)];
        // made is overwritten per component, so *created reflects only the last one: with A
        // existing and B new, A\B sets it true; with both existing, false.
        made = !slot;
        if (made) {
            slot = std::make_unique<RegKey>();
            slot->name = component;
        }
        key = slot.get();
    }
    if (created)
        *created = made;
    return key;
}

// Replacing copies the whole entry, so the name takes the new case while the position stays.
void RegKey::SetValue(const ValueEntry &value)
{
    if (ValueEntry *old = FindValue(value.name))
        *old = value;
    else
        values.push_back(value);
}

// Removes the first entry whose folded name matches and reports whether one was found.
bool RegKey::DeleteValue(std::string_view valueName)
{
    const std::string folded = FoldName(valueName);
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (FoldName(it->name) == folded) {
            values.erase(it);
            return true;
        }
    }
    return false;
}

// Builds a fresh tree and returns it only when every line is accepted; on the first error the
// result carries no root, so a caller never gets a half-applied file.
ParseResult ParseRegText(std::string_view text, std::string_view rootName)
{
    ParseResult result;
    RegKey root;
    RegKey *current = nullptr;  // null before the first key line, or after [-Key]
    // Tells values after [-Key], which are skipped, from values before any key line, which are an
    // error.
    bool inDeletedKey = false;

    // A leading UTF-8 byte order mark is dropped before the header test.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);

    size_t pos = 0;
    int lineNo = 0;
    bool firstLine = true;
    auto fail = [](int line, const std::string &what) {
        ParseResult failed;
        failed.error = "line " + std::to_string(line) + ": " + what;
        return failed;
    };
    while (pos < text.size()) {
        // One logical line: physical lines ending in a backslash continue.
        std::string line;
        const int startLine = lineNo + 1;
        while (true) {
            size_t end = text.find('\n', pos);
            std::string_view physical = text.substr(pos, end == std::string_view::npos ? text.size() - pos : end - pos);
            pos = end == std::string_view::npos ? text.size() : end + 1;
            ++lineNo;
            // The CR goes before the backslash test, so continuation works in CRLF files too.
            if (!physical.empty() && physical.back() == '\r')
                physical.remove_suffix(1);
            // Leading blanks of a continuation line are dropped, so "41,\" followed by "  42"
            // joins to "41,42".
            if (!line.empty()) {
                size_t i = 0;
                SkipBlanks(physical, &i);
                physical.remove_prefix(i);
            }
            // A backslash at the end of the very last line is kept, since no line follows to
            // continue it.
            if (!physical.empty() && physical.back() == '\\' && pos < text.size()) {
                physical.remove_suffix(1);
                line.append(physical);
                continue;
            }
            line.append(physical);
            break;
        }
        std::string_view l = line;
        size_t i = 0;
        SkipBlanks(l, &i);
        l.remove_prefix(i);
        while (!l.empty() && (l.back() == ' ' || l.back() == '\t'))
            l.remove_suffix(1);
        // Only the first logical line can be the header; if that line is blank or anything else, a
        // later header line fails as not a key or value line.
        if (firstLine) {
            firstLine = false;
            if (l == "REGEDIT4" || l == "Windows Registry Editor Version 5.00")
                continue;
        }
        if (l.empty() || l[0] == ';')
            continue;
        // A NUL inside a line is refused; comment lines are skipped before this test.
        if (l.find('\0') != std::string_view::npos)
            return fail(startLine, "NUL character");
        if (l[0] == '[') {
            if (l.back() != ']')
                return fail(startLine, "key line without ]");
            std::string_view path = l.substr(1, l.size() - 2);
            const bool deletion = !path.empty() && path[0] == '-';
            if (deletion)
                path.remove_prefix(1);
            // The path must start with rootName, compared case-insensitively, followed by its end
            // or a backslash: for HKEY_CURRENT_USER, [hkey_current_user\Software] passes and
            // [HKEY_CURRENT_USERX] fails.
            if (path.size() < rootName.size() || !SameName(path.substr(0, rootName.size()), rootName) ||
                (path.size() > rootName.size() && path[rootName.size()] != '\\'))
                return fail(startLine, "key outside " + std::string(rootName));
            KeyPath components;
            // Empty components are dropped, so the root's own line gives an empty path, the root
            // itself.
            if (!SplitKeyPath(path.substr(rootName.size()), &components))
                return fail(startLine, "control character in a key name");
            if (deletion) {
                // [-Root] empties the whole tree; for a deeper key only the last component is
                // erased from its parent, and a missing parent or key is ignored.
                if (components.empty()) {
                    root = RegKey();
                } else {
                    KeyPath parent(components.begin(), components.end() - 1);
                    if (RegKey *p = root.Find(parent))
                        p->subKeys.erase(FoldName(components.back()));
                }
                current = nullptr;
                inDeletedKey = true;
            } else {
                // Create reuses existing keys, so a key listed twice merges its values and the
                // later line for a name wins.
                current = root.Create(components);
                inDeletedKey = false;
            }
            continue;
        }
        // A value line: "Name"=data or @=data.
        ValueEntry v;
        size_t at = 0;
        // @ is the default value, whose name stays empty.
        if (l[0] == '@') {
            at = 1;
        } else if (l[0] == '"') {
            if (!ReadQuoted(l, &at, &v.name))
                return fail(startLine, "unterminated value name");
            if (!ValidName(v.name))
                return fail(startLine, "control character in a value name");
        } else {
            return fail(startLine, "not a key or value line");
        }
        SkipBlanks(l, &at);
        if (at >= l.size() || l[at] != '=')
            return fail(startLine, "= expected after the value name");
        ++at;
        SkipBlanks(l, &at);
        // The name and = are checked before this test, so a malformed line after [-Key] still
        // fails.
        if (!current) {
            if (inDeletedKey)
                continue;  // values of a deleted key are ignored, as regedit does
            return fail(startLine, "value before the first key");
        }
        std::string_view data = l.substr(at);
        // "Name"=- deletes the value; deleting one that is absent is not an error.
        if (data == "-") {
            current->DeleteValue(v.name);
            continue;
        }
        if (!ReadData(data, &v))
            return fail(startLine, "bad value data");
        current->SetValue(v);
    }
    result.root = std::move(root);
    return result;
}

// The header and comment lines let the text read back through ParseRegText; the whole tree
// follows, the root's own block only when it has values.
std::string FormatRegText(const RegKey &root, std::string_view rootName)
{
    std::string out = "REGEDIT4\n; Kavo Wizard settings (UTF-8), written by kavo32.\n"
                      "; Edit only while kavo32 is not running.\n\n";
    AppendKey(root, std::string(rootName), true, &out);
    return out;
}

}  // namespace kavo::reg
