// Small pieces of the core, as tables: wildcards, name splitting, link
// targets, the traditional cipher, CP437 and DOS times.
#include "zipcore/DosTime.h"
#include "zipcore/NameCodec.h"
#include "zipcore/PkwareCipher.h"
#include "zipcore/unzip/Destination.h"
#include "zipcore/unzip/MemberPattern.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kavo::zip;
using namespace kavo::unzip;

namespace {

TEST(UnitTables, Wildcards)
{
    struct Row {
        const char *pattern;
        const char *name;
        bool recurse;
        bool match;
    };
    const Row rows[] = {
        {"*.*", "a", true, true},           {"*.*", "dir/a.txt", true, true},
        {"*.*", "dir/a.txt", false, false}, {"*.*", "noext", false, true},
        {"*autonote.txt", "x/AUTONOTE.TXT", true, true},
        {"*autonote.txt", "x/autonote.txt.bak", true, false},
        {"a?c", "abc", false, true},        {"a?c", "a/c", false, false},
        {"\"a b.txt\"", "a b.txt", false, true}, {"\"a b.txt\"", "A B.TXT", false, false},
        {"\"x.txt\" *.bin", "d.bin", false, true}, {"", "anything", true, false},
    };
    for (const Row &r : rows)
        EXPECT_EQ(MemberPattern(r.pattern, r.recurse).matches(r.name), r.match) << r.pattern << " / " << r.name;
}

TEST(UnitTables, MemberPaths)
{
    std::vector<std::string_view> parts;
    EXPECT_TRUE(splitMemberPath("a/./b//c", parts));
    EXPECT_EQ(parts, (std::vector<std::string_view>{"a", "b", "c"}));
    for (const char *bad : {"", "/abs", "//host/x", "../x", "a/../../x", "a/..", "./"})
        EXPECT_FALSE(splitMemberPath(bad, parts)) << bad;

    const std::vector<std::string_view> inSub = {"sub"};
    EXPECT_TRUE(linkStaysInside(inSub, "../file"));
    EXPECT_TRUE(linkStaysInside(inSub, "x/../../y"));
    EXPECT_FALSE(linkStaysInside(inSub, "../../out"));
    EXPECT_FALSE(linkStaysInside({}, "../out"));
    EXPECT_FALSE(linkStaysInside({}, "/etc/passwd"));
    EXPECT_FALSE(linkStaysInside({}, ""));
}

TEST(UnitTables, PkwareCipherRoundTrip)
{
    const uint8_t random[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    uint8_t header[12];
    std::string data = "secret data that goes through the cipher";
    PkwareCipher enc("pass");
    enc.makeHeader(random, 0xAB, header);
    enc.encrypt(reinterpret_cast<uint8_t *>(data.data()), data.size());
    EXPECT_NE(data, "secret data that goes through the cipher");
    PkwareCipher dec("pass");
    ASSERT_TRUE(dec.checkHeader(header, 0xAB));
    dec.decrypt(reinterpret_cast<uint8_t *>(data.data()), data.size());
    EXPECT_EQ(data, "secret data that goes through the cipher");
    PkwareCipher wrong("Pass");
    EXPECT_FALSE(wrong.checkHeader(header, 0xAB));
    EXPECT_EQ(pkwareCheckByte(0x0008, 0x12345678, 0xBEEF), 0xBE);
    EXPECT_EQ(pkwareCheckByte(0, 0x12345678, 0xBEEF), 0x12);
}

TEST(UnitTables, Cp437AndDosTime)
{
    std::string out;
    appendCp437AsUtf8("\x80\x81 \xE1\xFE", out);
    EXPECT_EQ(out, "Çü ß■");
    std::string back;
    ASSERT_TRUE(utf8ToCp437(out, back));
    EXPECT_EQ(back, "\x80\x81 \xE1\xFE");
    EXPECT_FALSE(utf8ToCp437("名", back));
    EXPECT_TRUE(isValidUtf8("ütf8"));
    EXPECT_FALSE(isValidUtf8("\xC0\xAF")); // overlong
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80")); // surrogate

    const time_t t = 1622550896;
    const DosDateTime d = toDosDateTime(t);
    EXPECT_EQ(fromDosDateTime(d.date, d.time), t);
    EXPECT_EQ(toDosDateTime(0).date, (1 << 5) | 1); // before 1980: the first DOS day
    char text[18];
    formatDateTime(t, text, sizeof text);
    EXPECT_EQ(strlen(text), 16u);
}

} // namespace
