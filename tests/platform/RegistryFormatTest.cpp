// The text form of the registry store: what each value becomes in the file,
// that it reads back unchanged, and which files count as damaged.
#include "platform/registry/RegTree.h"

#include <gtest/gtest.h>

#include <random>

using namespace kavo::reg;
using namespace std::string_view_literals;

namespace {

// The root name that every key line has to start with. Both FormatRegText and ParseRegText are
// given it.
constexpr const char *kRoot = "HKEY_CURRENT_USER";

// Bytes gives the raw bytes with no terminator. Text adds one NUL, so Text("45") is three bytes,
// which is the form the quoted string lines carry.
std::vector<BYTE> Bytes(std::string_view s)
{
    return std::vector<BYTE>(s.begin(), s.end());
}

std::vector<BYTE> Text(std::string_view s)
{
    std::vector<BYTE> b = Bytes(s);
    b.push_back(0);
    return b;
}

// On a parse failure this records a test failure showing the error and the input, then returns an
// empty key so the test goes on.
RegKey Parse(std::string_view text)
{
    ParseResult r = ParseRegText(text, kRoot);
    EXPECT_TRUE(r.root.has_value()) << r.error << "\n" << text;
    return r.root ? std::move(*r.root) : RegKey();
}

// Returns null when either the key or the value is missing.
const ValueEntry *Value(RegKey &root, const KeyPath &path, std::string_view name)
{
    RegKey *key = root.Find(path);
    return key ? key->FindValue(name) : nullptr;
}

// One value, together with the exact line it must be written as.
struct LineCase {
    const char *what;
    ValueEntry value;
    const char *line;  // as written in the file
};

// gtest prints only the description, not the raw bytes of the value.
void PrintTo(const LineCase &c, std::ostream *os)
{
    *os << c.what;
}

class ValueLines : public testing::TestWithParam<LineCase> {};

// The value is stored under SOFTWARE\Velmar\Kavo32, so its line must come right after that key's
// header. Parsing the text back must give the same name, type and data.
TEST_P(ValueLines, WrittenAsInRegExportsAndReadBackUnchanged)
{
    const LineCase &c = GetParam();
    RegKey root;
    root.Create({"SOFTWARE", "Velmar", "Kavo32"})->SetValue(c.value);
    const std::string text = FormatRegText(root, kRoot);
    EXPECT_NE(text.find(std::string("[HKEY_CURRENT_USER\\SOFTWARE\\Velmar\\Kavo32]\n") + c.line + "\n"),
              std::string::npos)
        << text;

    RegKey back = Parse(text);
    const ValueEntry *v = Value(back, {"SOFTWARE", "Velmar", "Kavo32"}, c.value.name);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->name, c.value.name);
    EXPECT_EQ(v->type, c.value.type);
    EXPECT_EQ(v->data, c.value.data);
}

// The quoted form is used only for REG_SZ data that ends in one NUL, is valid UTF-8 and has no
// newline; anything else becomes hex(1). The dword form needs exactly four little-endian bytes, so
// {0x2a,0,0,0} is written as 0000002a. Other types use hex(n) with n in hexadecimal, so REG_QWORD
// becomes hex(b). An empty name is written as @.
INSTANTIATE_TEST_SUITE_P(
    Table, ValueLines,
    testing::Values(
        LineCase{"text", {"SplitterPOS1", REG_SZ, Text("45")}, R"("SplitterPOS1"="45")"},
        LineCase{"empty text (1 byte)", {"E", REG_SZ, Text("")}, R"("E"="")"},
        LineCase{"REG_SZ of size 0", {"Z", REG_SZ, {}}, R"("Z"=hex(1):)"},
        LineCase{"quote and backslash escaped", {"P", REG_SZ, Text(R"(C:\Temp\"x")")}, R"("P"="C:\\Temp\\\"x\"")"},
        LineCase{"newline goes hex", {"N", REG_SZ, Text("a\nb")}, R"("N"=hex(1):61,0a,62,00)"},
        LineCase{"text without NUL goes hex", {"T", REG_SZ, Bytes("ab")}, R"("T"=hex(1):61,62)"},
        LineCase{"UTF-8 text", {"U", REG_SZ, Text("Grüße/ünïcødé")}, R"("U"="Grüße/ünïcødé")"},
        LineCase{"invalid UTF-8 goes hex", {"I", REG_SZ, Text("\xff")}, R"("I"=hex(1):ff,00)"},
        LineCase{"dword", {"D", REG_DWORD, {0x2a, 0, 0, 0}}, R"("D"=dword:0000002a)"},
        LineCase{"dword -1", {"M", REG_DWORD, {0xff, 0xff, 0xff, 0xff}}, R"("M"=dword:ffffffff)"},
        LineCase{"dword of 3 bytes", {"S", REG_DWORD, {1, 2, 3}}, R"("S"=hex(4):01,02,03)"},
        LineCase{"empty binary", {"B0", REG_BINARY, {}}, R"("B0"=hex:)"},
        LineCase{"variant image", {"V", REG_BINARY, {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f}},
                 R"("V"=hex:05,00,00,00,00,00,00,00,00,00,00,00,00,00,f0,3f)"},
        LineCase{"REG_NONE", {"None", REG_NONE, {}}, R"("None"=hex(0):)"},
        LineCase{"REG_EXPAND_SZ", {"X", REG_EXPAND_SZ, Text("%HOME%")}, R"("X"=hex(2):25,48,4f,4d,45,25,00)"},
        LineCase{"REG_QWORD", {"Q", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}}, R"("Q"=hex(b):01,00,00,00,00,00,00,00)"},
        LineCase{"default value", {"", REG_SZ, Text("Kavo32")}, R"(@="Kavo32")"},
        LineCase{"name with quote and backslash", {R"(a"b\c)", REG_SZ, Text("v")}, R"("a\"b\\c"="v")"},
        LineCase{"name @ is not the default", {"@", REG_SZ, Text("v")}, R"("@"="v")"}),
    [](const testing::TestParamInfo<LineCase> &info) {
        // Characters that are not letters or digits become '_', so "empty text (1 byte)" turns
        // into empty_text__1_byte_.
        std::string name;
        for (char c : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(RegistryFormat, LongBinaryIsWrappedAsRegeditDoesAndReadsBack)
{
    // 300 bytes at three characters each ("xx,") come to about 900 characters. At 80 per line that
    // needs more than 10 lines, which the parser has to join again through the continuation
    // backslash.
    ValueEntry v{"Long", REG_BINARY, {}};
    for (int i = 0; i < 300; ++i)
        v.data.push_back(static_cast<BYTE>(i));
    RegKey root;
    root.Create({"K"})->SetValue(v);
    const std::string text = FormatRegText(root, kRoot);
    size_t lines = 0, start = 0;
    // end - start is the length of a line without its newline.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
        ++lines;
    }
    EXPECT_GT(lines, 10u);
    RegKey back = Parse(text);
    ASSERT_NE(Value(back, {"K"}, "Long"), nullptr);
    EXPECT_EQ(Value(back, {"K"}, "Long")->data, v.data);
}

// Keys with no values are still written. Sorting ignores case, so the order is A, A\Deep\Empty, b,
// C, whereas plain byte order would put b after C. The keys are found again when looked up in a
// different case.
TEST(RegistryFormat, EveryKeyIsWrittenAlsoEmptyOnesAndSubKeysSortedWithoutCase)
{
    RegKey root;
    root.Create({"b"});
    root.Create({"A", "Deep", "Empty"});
    root.Create({"C"})->SetValue({"x", REG_SZ, Text("1")});
    const std::string text = FormatRegText(root, kRoot);
    EXPECT_EQ(text.rfind("REGEDIT4\n", 0), 0u) << text;
    const size_t a = text.find("[HKEY_CURRENT_USER\\A]\n");
    const size_t deep = text.find("[HKEY_CURRENT_USER\\A\\Deep\\Empty]\n");
    const size_t b = text.find("[HKEY_CURRENT_USER\\b]\n");
    const size_t c = text.find("[HKEY_CURRENT_USER\\C]\n\"x\"=\"1\"\n");
    ASSERT_NE(a, std::string::npos) << text;
    ASSERT_NE(deep, std::string::npos) << text;
    ASSERT_NE(b, std::string::npos) << text;
    ASSERT_NE(c, std::string::npos) << text;
    EXPECT_LT(a, deep);
    EXPECT_LT(deep, b);
    EXPECT_LT(b, c);
    EXPECT_EQ(text.find("[HKEY_CURRENT_USER]"), std::string::npos) << "the root has no values";

    RegKey back = Parse(text);
    EXPECT_NE(back.Find({"a", "deep", "empty"}), nullptr);
    EXPECT_NE(back.Find({"B"}), nullptr);
}

// A name that differs only in case replaces the earlier value at its position and takes the new
// case. Key and value lookups both ignore case.
TEST(RegistryFormat, ValuesKeepTheirOrderAndNamesCompareWithoutCase)
{
    RegKey root;
    RegKey *k = root.Create({"K"});
    k->SetValue({"Zeta", REG_SZ, Text("1")});
    k->SetValue({"alpha", REG_SZ, Text("2")});
    k->SetValue({"ZETA", REG_SZ, Text("3")});  // replaces Zeta in place, takes the new case
    ASSERT_EQ(k->values.size(), 2u);
    EXPECT_EQ(k->values[0].name, "ZETA");
    EXPECT_EQ(k->values[0].data, Text("3"));
    EXPECT_EQ(k->values[1].name, "alpha");
    EXPECT_NE(root.Find({"k"}), nullptr);
    EXPECT_NE(k->FindValue("ALPHA"), nullptr);
}

// SameName folds case in Latin, Greek and Cyrillic letters too, and an invalid UTF-8 byte still
// matches itself.
TEST(RegistryFormat, NamesFoldCaseBeyondAscii)
{
    const struct {
        const char *a, *b;
        bool same;
    } cases[] = {
        {"Kavo32", "KAVO32", true},   {"grüße", "GRÜßE", true}, {"Ölbild", "ölbild", true},
        {"Ελλάδα", "ΕΛΛΆΔΑ", true},   {"ώρα", "ΏΡΑ", true},
        {"αβγ", "ΑΒΓ", true},         {"привет", "ПРИВЕТ", true}, {"ёж", "ЁЖ", true},
        {"Łódź", "łÓDŹ", true},       {"a", "b", false},          {"\xff", "\xff", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SameName(c.a, c.b), c.same) << c.a << " / " << c.b;
}

struct ParseCase {
    const char *what;
    std::string_view text;
    bool valid;
};

void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << c.what;
}

class ParseTable : public testing::TestWithParam<ParseCase> {};

// Every rejected text must also come with an error message.
TEST_P(ParseTable, AcceptsWhatRegeditWritesAndRefusesTheRest)
{
    const ParseCase &c = GetParam();
    ParseResult r = ParseRegText(c.text, kRoot);
    EXPECT_EQ(r.root.has_value(), c.valid) << r.error;
    if (!c.valid) {
        EXPECT_FALSE(r.error.empty());
    }
}

// Accepted are either header or none, CRLF line ends, a byte order mark, comments starting with
// ';' even when indented, the root key itself, spaces around '=', continued hex lines and
// deletions. Refused are a missing or malformed piece, another root, a NUL, and a dword longer
// than eight digits.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseTable,
    testing::Values(
        ParseCase{"empty file", "", true}, ParseCase{"header only", "REGEDIT4\n", true},
        ParseCase{"version 5 header, CRLF",
                  "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"x\"=\"1\"\r\n", true},
        ParseCase{"byte order mark", "\xEF\xBB\xBFREGEDIT4\n[HKEY_CURRENT_USER\\A]\n", true},
        ParseCase{"comments and blank lines", "REGEDIT4\n; note\n\n  ; indented\n[HKEY_CURRENT_USER\\A]\n", true},
        ParseCase{"no header", "[HKEY_CURRENT_USER\\A]\n@=\"x\"\n", true},
        ParseCase{"root name in other case", "[hkey_current_user\\A]\n", true},
        ParseCase{"the root itself", "[HKEY_CURRENT_USER]\n\"x\"=dword:1\n", true},
        ParseCase{"blanks around =", "[HKEY_CURRENT_USER\\A]\n\"x\" = \"1\"\n", true},
        ParseCase{"continued hex", "[HKEY_CURRENT_USER\\A]\n\"x\"=hex:01,02,\\\n  03\n", true},
        ParseCase{"no final newline", "[HKEY_CURRENT_USER\\A]\n\"x\"=\"1\"", true},
        ParseCase{"unescaped backslash kept", "[HKEY_CURRENT_USER\\A]\n\"Dir\"=\"C:\\Temp\"\n", true},
        ParseCase{"deletions", "[HKEY_CURRENT_USER\\A]\n\"x\"=-\n[-HKEY_CURRENT_USER\\B]\n\"y\"=\"1\"\n", true},
        ParseCase{"garbage", "hello world\n", false}, ParseCase{"binary", "\x01\x02\x03\x00\xff"sv, false},
        ParseCase{"NUL in a line", "[HKEY_CURRENT_USER\\A]\n\"x\"=\"a\0b\"\n"sv, false},
        ParseCase{"value before the first key", "REGEDIT4\n\"x\"=\"1\"\n", false},
        ParseCase{"key of another root", "[HKEY_LOCAL_MACHINE\\A]\n", false},
        ParseCase{"root name run on", "[HKEY_CURRENT_USERX\\A]\n", false},
        ParseCase{"key line without ]", "[HKEY_CURRENT_USER\\A\n", false},
        ParseCase{"unterminated text", "[HKEY_CURRENT_USER\\A]\n\"x\"=\"abc\n", false},
        ParseCase{"unterminated name", "[HKEY_CURRENT_USER\\A]\n\"x=\"abc\"\n", false},
        ParseCase{"dword not hex", "[HKEY_CURRENT_USER\\A]\n\"x\"=dword:xyz\n", false},
        ParseCase{"dword too long", "[HKEY_CURRENT_USER\\A]\n\"x\"=dword:123456789\n", false},
        ParseCase{"hex not hex", "[HKEY_CURRENT_USER\\A]\n\"x\"=hex:0g\n", false},
        ParseCase{"hex odd digit", "[HKEY_CURRENT_USER\\A]\n\"x\"=hex:1\n", false},
        ParseCase{"hex type not hex", "[HKEY_CURRENT_USER\\A]\n\"x\"=hex(zz):00\n", false},
        ParseCase{"text then garbage", "[HKEY_CURRENT_USER\\A]\n\"x\"=\"a\" b\n", false},
        ParseCase{"no =", "[HKEY_CURRENT_USER\\A]\n\"x\" \"1\"\n", false},
        ParseCase{"bare name", "[HKEY_CURRENT_USER\\A]\nx=1\n", false},
        ParseCase{"unknown data form", "[HKEY_CURRENT_USER\\A]\n\"x\"=qword:1\n", false},
        ParseCase{"truncated mid-line", "REGEDIT4\n\n[HKEY_CURRENT_USER\\SOFTWARE\\Velmar\\Kavo32]\n\"Split", false}),
    [](const testing::TestParamInfo<ParseCase> &info) {
        // The same name cleaning as for ValueLines.
        std::string name;
        for (char c : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// A later "=-" removes a value set earlier in the same section. An unescaped backslash is kept as
// it is, and continued hex is joined into one value. [-B] removes B together with its subkey C,
// and the value that follows it is ignored. [a] adds to A, and dword:2a is padded to four
// little-endian bytes.
TEST(RegistryFormat, ReadsWhatTheLenientFormsMean)
{
    RegKey root = Parse("Windows Registry Editor Version 5.00\r\n"
                        "\r\n"
                        "[HKEY_CURRENT_USER\\A]\r\n"
                        "\"x\"=\"1\"\r\n"
                        "\"gone\"=\"1\"\r\n"
                        "\"gone\"=-\r\n"
                        "\"Dir\"=\"C:\\Temp\"\r\n"
                        "\"h\"=hex:01,02,\\\r\n"
                        "  03,04\r\n"
                        "[HKEY_CURRENT_USER\\B\\C]\r\n"
                        "[-HKEY_CURRENT_USER\\B]\r\n"
                        "\"ignored\"=\"1\"\r\n"
                        "[HKEY_CURRENT_USER\\a]\r\n"
                        "\"y\"=dword:2a\r\n");
    ASSERT_NE(Value(root, {"A"}, "x"), nullptr);
    EXPECT_EQ(Value(root, {"A"}, "x")->data, Text("1"));
    EXPECT_EQ(Value(root, {"A"}, "gone"), nullptr);
    EXPECT_EQ(Value(root, {"A"}, "Dir")->data, Text("C:\\Temp"));
    EXPECT_EQ(Value(root, {"A"}, "h")->data, (std::vector<BYTE>{1, 2, 3, 4}));
    EXPECT_EQ(root.Find({"B"}), nullptr);
    EXPECT_EQ(Value(root, {"A"}, "y")->data, (std::vector<BYTE>{0x2a, 0, 0, 0}));  // sections merge
}

// ValidName refuses control characters, tab, newline, NUL and 0x7f among them, but accepts the
// empty name, brackets and quotes. SplitKeyPath drops empty components made by doubled, leading or
// trailing backslashes, and rejects a component that holds a carriage return.
TEST(RegistryFormat, ControlCharactersAreNoNames)
{
    EXPECT_TRUE(ValidName("Z0"));
    EXPECT_TRUE(ValidName(""));
    EXPECT_TRUE(ValidName("Grüße [x] \"y\""));
    EXPECT_FALSE(ValidName("a\nb"));
    EXPECT_FALSE(ValidName("a\tb"));
    EXPECT_FALSE(ValidName(std::string("a\0b", 3)));
    EXPECT_FALSE(ValidName("\x7f"));
    KeyPath path;
    EXPECT_FALSE(SplitKeyPath("SOFTWARE\\a\rb", &path));
    EXPECT_TRUE(SplitKeyPath("\\\\SOFTWARE\\\\Velmar\\Kavo32\\", &path));
    EXPECT_EQ(path, (KeyPath{"SOFTWARE", "Velmar", "Kavo32"}));
}

}  // namespace

namespace {

// Random trees with awkward names and every kind of data survive a write and a read.
TEST(RegistryFormat, RandomTreesSurviveARoundTrip)
{
    // The fixed seed makes every run build the same trees, so a failure can be repeated.
    std::mt19937 random(20240611);
    // The pieces include the format's own syntax characters and prefixes, so names run into every
    // escaping rule.
    const std::vector<std::string> pieces = {"a", "Z", "0", " ", "\"", "[", "]", "@", "=", ";", "-", ",", "ü",
                                             "ß", "Ж", "€", "😀", "hex:", "dword:", "\\"};
    // A name is up to five pieces long. The backslash is left out of key components because it
    // separates them, while value names may contain it.
    auto name = [&](bool allowBackslash) {
        std::string s;
        const int n = static_cast<int>(random() % 6);
        for (int i = 0; i < n; ++i) {
            const std::string &p = pieces[random() % pieces.size()];
            if (p == "\\" && !allowBackslash)
                continue;
            s += p;
        }
        return s;
    };
    for (int round = 0; round < 200; ++round) {
        RegKey root;
        const int keys = static_cast<int>(random() % 5);
        for (int k = 0; k < keys; ++k) {
            KeyPath path;
            const int depth = 1 + static_cast<int>(random() % 3);
            for (int d = 0; d < depth; ++d) {
                std::string component = name(false);
                // An empty component would not survive, because SplitKeyPath drops empty
                // components, so "k" is used in its place.
                if (component.empty())
                    component = "k";
                path.push_back(component);
            }
            RegKey *key = root.Create(path);
            const int values = static_cast<int>(random() % 4);
            for (int v = 0; v < values; ++v) {
                // Types 0 to 11 together with 0 to 39 random bytes produce both the dword form,
                // when exactly four bytes come out, and every hex(n) form.
                ValueEntry e{name(true), static_cast<DWORD>(random() % 12), {}};
                const int size = static_cast<int>(random() % 40);
                // Half of the REG_SZ values are real NUL-terminated text, so that the quoted form
                // is tested as well.
                if (e.type == REG_SZ && random() % 2) {
                    std::string text = name(true);
                    e.data.assign(text.begin(), text.end());
                    e.data.push_back(0);
                } else {
                    for (int i = 0; i < size; ++i)
                        e.data.push_back(static_cast<BYTE>(random()));
                }
                key->SetValue(e);
            }
        }
        // In about one round in three the root gets a default value, and with it a header line of
        // its own.
        if (random() % 3 == 0)
            root.SetValue({"", REG_DWORD, {1, 2, 3, 4}});

        const std::string text = FormatRegText(root, kRoot);
        ParseResult parsed = ParseRegText(text, kRoot);
        ASSERT_TRUE(parsed.root.has_value()) << parsed.error << "\n" << text;
        // Formatting the parsed tree has to reproduce the text byte for byte, which also covers
        // the order of keys and values.
        EXPECT_EQ(FormatRegText(*parsed.root, kRoot), text) << "round " << round;
    }
}

}  // namespace
