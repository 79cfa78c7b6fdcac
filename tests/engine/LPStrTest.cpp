/*
 * Checks TLPStr, a C-string holder that runs in one of two modes. A growable holder has a buffer
 * sized to its text and goes back to null when emptied. A fixed holder has a set buffer size,
 * truncates text to fit and keeps its buffer through Clear. SetSize switches between the two
 * modes. The tests also cover CopyTo, plain stream loading and saving with its length limits, and
 * the property format read and written through TWriter and TReader.
 */
#include "engine/LPStr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(LPStr, GrowableHolder)
{
    TLPStr s;
    EXPECT_EQ(s.GetText(), nullptr);
    EXPECT_FALSE(s.Fixed());
    s.SetText("hello");
    EXPECT_STREQ(s.GetText(), "hello");
    // Size counts the terminator: "hello" needs 5 + 1 = 6.
    EXPECT_EQ(s.Size(), 6);
    s.SetText(nullptr);
    EXPECT_EQ(s.GetText(), nullptr);
    s.SetText("again");
    s.Clear();
    EXPECT_EQ(s.GetText(), nullptr);
    // Setting a holder from its own text keeps the text.
    s.SetText("self");
    // Passing the holder its own buffer must not lose the text before it is copied.
    s.SetText(s.GetText());
    EXPECT_STREQ(s.GetText(), "self");
}

TEST(LPStr, FixedHolderTruncatesAndSurvivesClear)
{
    // A fixed size of 4 holds at most 3 characters plus the terminator, so "abcdef" keeps "abc".
    TLPStr s(4);
    EXPECT_TRUE(s.Fixed());
    ASSERT_NE(s.GetText(), nullptr);
    EXPECT_STREQ(s.GetText(), "");
    s.SetText("abcdef");
    EXPECT_STREQ(s.GetText(), "abc");
    const char *buffer = s.GetText();
    // Null empties a fixed holder in place: the same buffer stays, now holding "".
    s.SetText(nullptr);
    EXPECT_EQ(s.GetText(), buffer);
    EXPECT_STREQ(s.GetText(), "");

    TLPStr g;
    g.SetText("longer text");
    g.SetSize(5); // fixed now, text cut to four characters
    EXPECT_TRUE(g.Fixed());
    EXPECT_STREQ(g.GetText(), "long");
    g.SetSize(5); // same size: stays fixed
    EXPECT_EQ(g.Size(), 5);
    g.SetSize(0); // not fixed; the buffer goes at the next Clear
    EXPECT_FALSE(g.Fixed());
    EXPECT_STREQ(g.GetText(), "long");
    g.Clear();
    EXPECT_EQ(g.GetText(), nullptr);
}

TEST(LPStr, CopyTo)
{
    TLPStr s;
    char *p = nullptr;
    // An empty holder still copies "". With a null target, CopyTo allocates a buffer that
    // StrDispose frees. With a non-null target, it copies into that memory and returns it.
    EXPECT_STREQ(s.CopyTo(p), "");
    TLPStr::StrDispose(p);
    p = nullptr;
    s.SetText("text");
    char *copy = s.CopyTo(p);
    EXPECT_EQ(copy, p);
    EXPECT_STREQ(p, "text");
    EXPECT_NE(p, s.GetText());
    TLPStr::StrDispose(p);
    char room[16];
    char *q = room;
    EXPECT_EQ(s.CopyTo(q), room);
    EXPECT_STREQ(room, "text");
}

TEST(LPStr, StreamsAndLineTooLong)
{
    // 32767 characters still load, while 32768 throw EStreamError with "Line too long".
    for (const size_t length : {size_t(32767), size_t(32768)}) {
        TMemoryStream stream;
        const std::string text(length, 'x');
        stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
        stream.SetPosition(0);
        TLPStr s;
        if (length == 32768) {
            try {
                s.LoadFromStream(stream);
                FAIL() << "no exception";
            } catch (const EStreamError &e) {
                EXPECT_STREQ(e.what(), "Line too long");
            }
        } else {
            s.LoadFromStream(stream);
            EXPECT_EQ(strlen(s.GetText()), length);
        }
    }
    TLPStr fixed(8);
    TMemoryStream seven;
    seven.WriteBuffer("1234567", 7);
    seven.SetPosition(0);
    // A fixed 8-byte holder takes 7 characters. Eight characters do not fit, so the load throws
    // rather than truncating.
    fixed.LoadFromStream(seven);
    EXPECT_STREQ(fixed.GetText(), "1234567");
    TMemoryStream eight;
    eight.WriteBuffer("12345678", 8);
    eight.SetPosition(0);
    EXPECT_THROW(fixed.LoadFromStream(eight), EStreamError);

    TMemoryStream out;
    // Only the text is saved, without a terminator, so 7 bytes are written. An empty holder adds
    // nothing.
    fixed.SaveToStream(out);
    EXPECT_EQ(out.Size(), 7);
    TLPStr empty;
    empty.SaveToStream(out);
    EXPECT_EQ(out.Size(), 7);
}

TEST(LPStr, PCharPropertyRoundTrip)
{
    TLPStr s;
    s.SetText("abc");
    TMemoryStream stream;
    TWriter(stream).WriteProperties(s);
    // name, value type 10, length 4 (with terminator), the bytes, end of list.
    const std::vector<uint8_t> expected = {5, 'P', 'C', 'h', 'a', 'r', 10, 4, 0, 0, 0, 'a', 'b', 'c', 0, 0};
    // Expected bytes: a length-prefixed name, value type 10, a 4-byte little-endian length of 4
    // that counts the terminator, "abc\0", then the 0 that ends the list.
    EXPECT_EQ(stream.Data(), expected);

    stream.SetPosition(0);
    TLPStr back;
    back.SetText("old");
    TReader(stream).ReadProperties(back);
    EXPECT_STREQ(back.GetText(), "abc");

    // An empty text is not stored at all.
    TLPStr none;
    TMemoryStream nothing;
    TWriter(nothing).WriteProperties(none);
    // Only the end-of-list byte is written.
    EXPECT_EQ(nothing.Size(), 1);
}

} // namespace
