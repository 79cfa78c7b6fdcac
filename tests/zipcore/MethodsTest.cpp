// Members compressed with every method the reader understands, made by the
// tools that write them, plain and encrypted: they list, extract byte for
// byte, test, and answer the password test; damaged they fail as damage;
// methods it cannot read are refused by name.
#include "tests/common/TempDir.h"
#include "tests/common/TestHome.h"
#include "tests/zipcore/UnzipHarness.h"
#include "zipcore/ByteOrder.h"
#include "zipcore/unzip/Deflate64.h"
#include "zipcore/unzip/LibraryDecoders.h"
#include "zipcore/unzip/PpmdDecoder.h"

#include <bzlib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace fs = std::filesystem;
using namespace kavo::engine;
using kavo::test::TempDir;
using kavo::test::UnzipHarness;

namespace {

// The same phrase both decrypts the encrypted fixtures and is the one passwordFits must accept.
constexpr const char *kPassword = "kavo pass"; // as in methods.py

// The two files every archive holds, rebuilt from methods.py's recipe.
const std::map<std::string, std::string> &contents()
{
    // Built once, on first use, as a function-local static.
    static const std::map<std::string, std::string> files = [] {
        std::string text;
        char line[128];
        // 80 numbered lines of repetitive text.
        for (int i = 0; i < 80; ++i)
            text.append(line, static_cast<size_t>(snprintf(line, sizeof line,
                                                            "line %04d: the quick brown fox jumps over the lazy dog, %d\n",
                                                            i, i * i % 9973)));
        std::string block;
        // 1024 bytes come from a linear congruential sequence masked to 31 bits. Each byte takes
        // bits 16 to 23 of the state, so the block does not compress on its own.
        uint32_t x = 1;
        for (int i = 0; i < 1024; ++i) {
            x = (x * 1103515245u + 12345u) & 0x7fffffff;
            block += static_cast<char>((x >> 16) & 0xff);
        }
        // The second copy of the block begins 1024 + 40000 = 41024 bytes after the first. That is
        // beyond plain Deflate's 32768-byte window and inside Deflate64's 65536. The total size is
        // 102048 bytes.
        const std::string far = block + std::string(40000, '\0') + block + std::string(60000, '\x55');
        return std::map<std::string, std::string>{{"text.txt", text}, {"far.bin", far}};
    }();
    return files;
}

// Each case names a file under fixtures/zip/methods in the source tree.
std::string fixture(const std::string &name) { return kavo::test::sourcePath("fixtures/zip/methods/" + name); }

// Gives one archive, the ZIP method number both of its members must report, and whether they carry
// the encrypted attribute.
struct MethodCase {
    const char *archive;
    uint8_t method;
    bool encrypted;
};

// Lets gtest print a failing parameter by its archive name.
std::ostream &operator<<(std::ostream &o, const MethodCase &c) { return o << c.archive; }

class Methods : public testing::TestWithParam<MethodCase> {};

// Plain archives get no password. Encrypted ones get DecryptFlag and kPassword before extraction.
void givePassword(UnzipHarness &h, bool encrypted)
{
    if (!encrypted)
        return;
    h.unzip.Options.Include(TUnzipFlag::DecryptFlag);
    h.unzip.lpszDecryptCode().SetText(kPassword);
}

TEST_P(Methods, ExtractByteForByteAndTest)
{
    const MethodCase &c = GetParam();
    const std::string zip = fixture(c.archive);
    UnzipHarness h;
    const auto items = h.list(zip);
    ASSERT_EQ(items.size(), 2u);
    for (const auto &item : items) {
        // Unary + promotes the uint8_t values to int, so a mismatch prints numbers, not
        // characters.
        EXPECT_EQ(+item.method, +c.method) << item.fileName;
        EXPECT_EQ((item.attributes & kAttrEncrypted) != 0, c.encrypted) << item.fileName;
    }
    givePassword(h, c.encrypted);
    TempDir dest;
    ASSERT_TRUE(h.extractMatching(zip, "*.*", dest.str())) << h.unzip.ErrorCode;
    for (const auto &[name, data] : contents())
        EXPECT_TRUE(TempDir::read(dest / name) == data) << name;
    // Progress reports must arrive while the members decode.
    EXPECT_GT(h.minorCalls, 0);
    // Each member is tested by index after extraction, without writing it.
    EXPECT_TRUE(h.testIndex(zip, 0));
    EXPECT_TRUE(h.testIndex(zip, 1));
    if (c.encrypted) {
        UnzipHarness p;
        EXPECT_TRUE(p.passwordFits(zip, 0, kPassword));
        EXPECT_FALSE(p.passwordFits(zip, 0, "not the password"));
    }

    // A cancel from the progress callback leaves nothing behind.
    UnzipHarness stop;
    stop.cancelMinorAt50 = true;
    givePassword(stop, c.encrypted);
    TempDir cancelled;
    EXPECT_FALSE(stop.extractMatching(zip, "*.*", cancelled.str()));
    EXPECT_EQ(stop.unzip.ErrorCode, kErrCancelled);
    // The cancelled run must leave the destination empty, with no folders or partial files.
    EXPECT_TRUE(kavo::test::treeOf(cancelled.path()).empty());
}

// The byte in the middle of the first member's stored data.
size_t middleOfFirstMember(const std::string &archive)
{
    // Walks the ZIP headers by fixed offsets. This assumes one end record, no Zip64, and that the
    // first central entry is the first member.
    const auto *p = reinterpret_cast<const uint8_t *>(archive.data());
    // The end record is found by its signature, searching from the back. Offset 16 in it holds the
    // central directory's start.
    const size_t eocd = archive.rfind("PK\x05\x06");
    const uint8_t *cd = p + kavo::zip::load32(p + eocd + 16);
    // In the central header, offset 20 holds the packed size and offset 42 holds the local
    // header's offset.
    const uint32_t packed = kavo::zip::load32(cd + 20);
    const uint8_t *local = p + kavo::zip::load32(cd + 42);
    // Data starts after the 30 fixed bytes of the local header, the name (length at offset 26) and
    // the extra field (length at offset 28). A local header at 0 with an 8-byte name, no extra
    // field and 1000 packed bytes gives 30 + 8 + 500 = 538.
    const size_t data = static_cast<size_t>(local - p) + 30 + kavo::zip::load16(local + 26) + kavo::zip::load16(local + 28);
    // For encrypted members, the packed size includes the encryption header, so the middle still
    // falls inside the encrypted data.
    return data + packed / 2;
}

TEST_P(Methods, DamagedDataIsReportedAsDamage)
{
    const MethodCase &c = GetParam();
    std::string archive = TempDir::read(fixture(c.archive));
    TempDir work, dest;
    // Each flip is made on a fresh copy, so only one byte is ever wrong.
    for (const uint8_t flip : {0x01, 0x80, 0xff}) {
        std::string damaged = archive;
        damaged[middleOfFirstMember(archive)] ^= static_cast<char>(flip);
        const fs::path zip = work.write("damaged.zip", damaged);
        UnzipHarness h;
        givePassword(h, c.encrypted);
        EXPECT_FALSE(h.extractIndex(zip.string(), 0, dest.str()));
        // Every method and both ciphers must report a flipped byte as a CRC error or as bad data,
        // never as success or as another error.
        EXPECT_TRUE(h.unzip.ErrorCode == kErrCrc || h.unzip.ErrorCode == kErrBadData)
            << c.archive << " flip " << +flip << ": " << h.unzip.ErrorCode;
        // dest is shared by all flips, so each failed extraction must leave it empty.
        EXPECT_TRUE(kavo::test::treeOf(dest.path()).empty());
    }
}

// The method numbers are the ZIP method IDs: 9 is Deflate64, 12 bzip2, 14 LZMA, 93 Zstandard, 95
// XZ and 98 PPMd.
INSTANTIATE_TEST_SUITE_P(Table, Methods,
                         testing::Values(MethodCase{"7z_deflate64.zip", 9, false},
                                         MethodCase{"7z_deflate64_aes.zip", 9, true},
                                         MethodCase{"7z_deflate64_zipcrypto.zip", 9, true},
                                         MethodCase{"infozip_bzip2.zip", 12, false},
                                         MethodCase{"infozip_bzip2_zipcrypto.zip", 12, true},
                                         MethodCase{"7z_bzip2.zip", 12, false},
                                         MethodCase{"7z_bzip2_aes.zip", 12, true},
                                         MethodCase{"7z_bzip2_zipcrypto.zip", 12, true},
                                         MethodCase{"python_bzip2.zip", 12, false},
                                         MethodCase{"crafted_bzip2_streams.zip", 12, false},
                                         MethodCase{"7z_lzma.zip", 14, false},
                                         MethodCase{"7z_lzma_aes.zip", 14, true},
                                         MethodCase{"7z_lzma_zipcrypto.zip", 14, true},
                                         MethodCase{"7z_lzma_noeos.zip", 14, false},
                                         MethodCase{"python_lzma.zip", 14, false},
                                         MethodCase{"crafted_xz.zip", 95, false},
                                         MethodCase{"crafted_xz_aes.zip", 95, true},
                                         MethodCase{"crafted_xz_zipcrypto.zip", 95, true},
                                         MethodCase{"crafted_zstd.zip", 93, false},
                                         MethodCase{"crafted_zstd_aes.zip", 93, true},
                                         MethodCase{"crafted_zstd_zipcrypto.zip", 93, true},
                                         MethodCase{"7z_ppmd.zip", 98, false},
                                         MethodCase{"7z_ppmd_aes.zip", 98, true},
                                         MethodCase{"7z_ppmd_zipcrypto.zip", 98, true},
                                         MethodCase{"7z_ppmd_o2_m1.zip", 98, false},
                                         MethodCase{"7z_ppmd_o6_m16.zip", 98, false},
                                         MethodCase{"7z_ppmd_o8_m256.zip", 98, false},
                                         MethodCase{"7z_ppmd_o16_m2.zip", 98, false}),
                         [](const testing::TestParamInfo<MethodCase> &info) {
                             // The test name is the archive name before its first dot, so
                             // "7z_lzma_aes.zip" becomes 7z_lzma_aes. Every archive name here is
                             // distinct up to its dot.
                             std::string n = info.param.archive;
                             return n.substr(0, n.find('.'));
                         });

TEST(UnreadableMethod, IsRefusedByNameNotAsDamage)
{
    for (const char *archive : {"crafted_implode.zip", "crafted_implode_aes.zip"}) {
        UnzipHarness h;
        // A password is given, so the AES member cannot fail as a password problem. The refusal
        // has to come from its method.
        givePassword(h, true);
        TempDir dest;
        EXPECT_FALSE(h.extractMatching(fixture(archive), "*.*", dest.str()));
        EXPECT_EQ(h.unzip.ErrorCode, kErrUnsupportedMethod) << archive;
        const auto *error = h.last(kMsgError);
        ASSERT_NE(error, nullptr);
        // The error notice carries the same code in p1 as ErrorCode holds.
        EXPECT_EQ(error->p1, kErrUnsupportedMethod);
        EXPECT_NE(error->text1.find("compressed with Implode, which this program cannot read"), std::string::npos)
            << error->text1;
        // The refused member must not create even its folder.
        EXPECT_TRUE(kavo::test::treeOf(dest.path()).empty());
    }
}

// 7z's Deflate64 writer keeps lengths below 258; the long length code and
// both far distance codes are written here by hand with the fixed codes.
class BitWriter {
public:
    // Huffman codes go most significant bit first, everything else least first.
    void code(uint32_t value, unsigned bits)
    {
        // Writes value's bits from the highest of its bits low-order bits down to the lowest.
        for (unsigned i = bits; i-- > 0;)
            bit((value >> i) & 1);
    }
    // Writes value's bits starting from the lowest.
    void extra(uint32_t value, unsigned bits)
    {
        for (unsigned i = 0; i < bits; ++i)
            bit((value >> i) & 1);
    }
    // Fixed literal codes: bytes 0 to 143 take 8 bits from 0x30 up, and 144 to 255 take 9 bits
    // from 0x190 up. For example, 'a' (97) is written as 0x91 in 8 bits.
    void literal(uint8_t c) { c < 144 ? code(0x30 + c, 8) : code(0x190 + c - 144, 9); }
    // Fixed length and end codes: symbols 256 to 279 take 7 bits equal to s - 256, and 280 to 287
    // take 8 bits from 0xc0 up. For example, 285 is written as 0xc5 and 264 as 8.
    void symbol(unsigned s) { s < 280 ? code(s - 256, 7) : code(0xc0 + s - 280, 8); }
    // The packed stream. Its final byte is padded with zero bits.
    std::string bytes;

private:
    void bit(unsigned b)
    {
        // A new zero byte is started at every multiple of 8 bits.
        if (m_used % 8 == 0)
            bytes += '\0';
        // Bits fill each byte from its least significant end, as Deflate reads them.
        bytes.back() = static_cast<char>(bytes.back() | (b << (m_used % 8)));
        ++m_used;
    }
    size_t m_used = 0;
};

class StringInput : public kavo::unzip::PackedInput {
public:
    explicit StringInput(std::string data) : m_data(std::move(data)) {}
    // The first 4 bytes come one at a time, then chunks of up to 4096. Once all data is handed
    // out, it returns true with n = 0, and the third argument is left untouched.
    bool next(const uint8_t *&p, size_t &n, int32_t &) override
    {
        // One byte at a time at first: every refill path is taken.
        n = std::min<size_t>(m_at < 4 ? 1 : 4096, m_data.size() - m_at);
        p = reinterpret_cast<const uint8_t *>(m_data.data()) + m_at;
        m_at += n;
        return true;
    }

private:
    std::string m_data;
    size_t m_at = 0;
};

class StringOutput : public kavo::unzip::UnpackedOutput {
public:
    // Collects every byte written and never reports an error.
    int32_t put(const uint8_t *data, size_t n) override
    {
        text.append(reinterpret_cast<const char *>(data), n);
        return kOk;
    }
    std::string text;
};

TEST(Deflate64, LongLengthsAndFarDistances)
{
    BitWriter w;
    // BFINAL is one bit. BTYPE 01 selects the fixed codes, written as two bits lowest first.
    w.extra(1, 1); // the last block
    w.extra(1, 2); // fixed codes
    std::string expected = "abcdefgh";
    for (char c : expected)
        w.literal(static_cast<uint8_t>(c));
    // Writes one match as length code, length extra bits, 5-bit fixed distance code and distance
    // extra bits. It then extends expected one byte at a time from distance back, so overlapping
    // copies repeat the pattern as the decoder must.
    auto match = [&](unsigned lengthSymbol, unsigned lengthExtraBits, uint32_t lengthExtra, size_t length,
                     unsigned distanceSymbol, unsigned distanceExtraBits, uint32_t distanceExtra, size_t distance) {
        w.symbol(lengthSymbol);
        w.extra(lengthExtra, lengthExtraBits);
        w.code(distanceSymbol, 5);
        w.extra(distanceExtra, distanceExtraBits);
        for (size_t i = 0; i < length; ++i)
            expected += expected[expected.size() - distance];
    };
    // With distance 8 over "abcdefgh", the 65538 copied bytes repeat those eight letters. After
    // this match the output is 65546 bytes, enough for the far distances that follow.
    match(285, 16, 65535, 65538, 5, 1, 1, 8);     // 3 + 65535, distance 7 + 1
    match(284, 5, 31, 258, 31, 14, 3, 49156);     // distance 49153 + 3
    match(264, 0, 0, 10, 30, 14, 1, 32770);       // distance 32769 + 1
    match(285, 16, 0, 3, 30, 14, 16383, 49152);   // the shortest long length, the farthest code 30 distance
    w.symbol(256);

    StringInput in(w.bytes);
    StringOutput out;
    kavo::unzip::MemberShape shape;
    // 8 + 65538 + 258 + 10 + 3 = 65817 bytes are expected.
    shape.declared = expected.size();
    ASSERT_EQ(kavo::unzip::decodeDeflate64(in, out, shape), kOk);
    EXPECT_TRUE(out.text == expected);

    // Cut short anywhere, the stream is damaged, never read past its end.
    for (size_t cut : {size_t(0), size_t(1), w.bytes.size() / 2, w.bytes.size() - 1}) {
        StringInput shortIn(w.bytes.substr(0, cut));
        StringOutput shortOut;
        EXPECT_EQ(kavo::unzip::decodeDeflate64(shortIn, shortOut, shape), kErrBadData) << cut;
    }
}

// Files too small for 7z to compress: the end mark alone, one byte, and an
// empty member with no stream at all.
TEST(Ppmd, EmptyAndOneByteMembers)
{
    const std::string zip = fixture("crafted_ppmd_tiny.zip");
    UnzipHarness h;
    const auto items = h.list(zip);
    // The three members are empty.txt, one.txt and none.txt, and all must report method 98 even
    // though none.txt has no stream.
    ASSERT_EQ(items.size(), 3u);
    for (const auto &item : items)
        EXPECT_EQ(+item.method, 98) << item.fileName;
    TempDir dest;
    ASSERT_TRUE(h.extractMatching(zip, "*.*", dest.str())) << h.unzip.ErrorCode;
    EXPECT_EQ(TempDir::read(dest / "empty.txt"), "");
    EXPECT_EQ(TempDir::read(dest / "one.txt"), "x");
    EXPECT_EQ(TempDir::read(dest / "none.txt"), "");
}

TEST(Ppmd, ParameterWord)
{
    struct Case {
        uint16_t word;
        int32_t result;
        unsigned order = 0;
        uint64_t megabytes = 0;
        unsigned restore = 0;
    };
    // The word keeps order - 1 in bits 0 to 3, model megabytes - 1 in bits 4 to 11, and the
    // restore method in bits 12 to 15. So 0x00f5 gives order 5 + 1 = 6 and 0x0f + 1 = 16 MB, and
    // 0x100f gives order 16, 1 MB and restore 1.
    for (const Case &c : {Case{0x00f5, kOk, 6, 16, 0}, Case{0x0ff1, kOk, 2, 256, 0}, Case{0x100f, kOk, 16, 1, 1},
                          Case{0x0007, kOk, 8, 1, 0},
                          Case{0x00f0, kErrBadData}, // order 1
                          Case{0x20f5, kErrBadData}, // restore method 2
                          Case{0xf0f5, kErrBadData}}) {
        SCOPED_TRACE(c.word);
        // The word is passed low byte first, as it is stored in the stream.
        const uint8_t word[2] = {static_cast<uint8_t>(c.word), static_cast<uint8_t>(c.word >> 8)};
        kavo::unzip::PpmdParameters p;
        ASSERT_EQ(kavo::unzip::readPpmdParameters(word, p), c.result);
        if (c.result != kOk)
            continue;
        EXPECT_EQ(p.order, c.order);
        // The model size is in bytes, so 16 MB is 16 << 20 = 16,777,216.
        EXPECT_EQ(p.modelSize, c.megabytes << 20);
        EXPECT_LE(p.modelSize, kavo::unzip::kMaxPpmdModel);
        EXPECT_EQ(p.restore, c.restore);
    }
}

// The stream must end with the member's data: short, longer, or with a
// parameter word out of range it is damage.
TEST(Ppmd, StreamEndsWithTheData)
{
    // The stream starts with the parameter word 0x00f5, which is order 6 and 16 MB, as in the
    // ParameterWord cases.
    const std::string x("\xf5\x00\x78\x86\x7e\x00\x00", 7); // "x", then the end mark
    auto decode = [](const std::string &stream, uint64_t packed, std::string &text) {
        StringInput in(stream);
        StringOutput out;
        kavo::unzip::MemberShape shape;
        // One byte is declared, and packed says how much of the member's data the decoder may
        // consume.
        shape.declared = 1;
        shape.packed = packed;
        const int32_t rc = kavo::unzip::decodePpmd(in, out, shape);
        text = out.text;
        return rc;
    };
    std::string text;
    ASSERT_EQ(decode(x, x.size(), text), kOk);
    EXPECT_EQ(text, "x");
    // One extra byte, counted in packed, sits after the end mark and must be rejected.
    EXPECT_EQ(decode(x + '\0', x.size() + 1, text), kErrBadData); // data left after the end mark
    // A cut at 1 byte leaves half a parameter word, at 2 only the word, and at 4 a stream stopped
    // before its end mark.
    for (size_t cut : {size_t(1), size_t(2), size_t(4)})
        EXPECT_EQ(decode(x.substr(0, cut), cut, text), kErrBadData) << cut;
    std::string orderOne = x;
    // A low byte of 0xf0 keeps 16 MB but sets order 1, which readPpmdParameters rejects.
    orderOne[0] = '\xf0';
    EXPECT_EQ(decode(orderOne, x.size(), text), kErrBadData);
}

// A stream that decodes on past the declared size stops there as damage.
TEST(Ppmd, OutputStopsAtTheDeclaredSize)
{
    std::string archive = TempDir::read(fixture("7z_ppmd.zip"));
    const auto *p = reinterpret_cast<const uint8_t *>(archive.data());
    const size_t eocd = archive.rfind("PK\x05\x06");
    const size_t cd = kavo::zip::load32(p + eocd + 16);
    const size_t local = kavo::zip::load32(p + cd + 42);
    // The declared unpacked size is at offset 24 of the central header and offset 22 of the local
    // header. Both are halved, so the two headers still agree.
    const uint32_t declared = kavo::zip::load32(p + cd + 24);
    uint8_t smaller[4];
    kavo::zip::store32(smaller, declared / 2);
    archive.replace(cd + 24, 4, reinterpret_cast<const char *>(smaller), 4);
    archive.replace(local + 22, 4, reinterpret_cast<const char *>(smaller), 4);
    TempDir work, dest;
    UnzipHarness h;
    // The unchanged stream decodes beyond the halved size, and extraction must stop as damage, not
    // write the extra bytes.
    EXPECT_FALSE(h.extractIndex(work.write("short.zip", archive).string(), 0, dest.str()));
    EXPECT_EQ(h.unzip.ErrorCode, kErrBadData);
    EXPECT_TRUE(kavo::test::treeOf(dest.path()).empty());
}

std::string bzip2Stream(const std::string &text)
{
    // Capacity is the input plus 1% plus 600 bytes, the size libbzip2 gives as always enough for
    // one compressed buffer.
    std::string packed(text.size() + text.size() / 100 + 600, '\0');
    auto size = static_cast<unsigned>(packed.size());
    // The block size is 100k (argument 1), verbosity is 0, and work factor 0 selects the library
    // default. size comes back as the bytes actually written.
    EXPECT_EQ(BZ2_bzBuffToBuffCompress(packed.data(), &size, const_cast<char *>(text.data()),
                                       static_cast<unsigned>(text.size()), 1, 0, 0),
              BZ_OK);
    packed.resize(size);
    return packed;
}

// Streams one after another (as parallel writers store a member) are read to
// the last; the data must end where a stream does, and nothing but another
// stream may follow one.
TEST(Bzip2, SeveralStreamsInOneMember)
{
    const std::string parts[] = {"first stream\n", std::string(5000, 'b'), "third\n"};
    std::string streams, expected;
    for (const std::string &part : parts) {
        // Each part becomes its own complete bzip2 stream with its own header and end mark, and
        // the streams are joined back to back.
        streams += bzip2Stream(part);
        expected += part;
    }
    auto decode = [&](const std::string &data, std::string &text) {
        StringInput in(data);
        StringOutput out;
        kavo::unzip::MemberShape shape;
        shape.declared = expected.size();
        // packed is the full length of the data, including any bytes appended after the streams.
        shape.packed = data.size();
        const int32_t rc = kavo::unzip::decodeBzip2(in, out, shape);
        text = out.text;
        return rc;
    };
    std::string text;
    ASSERT_EQ(decode(streams, text), kOk);
    EXPECT_EQ(text, expected);
    // Bytes after the last stream that do not begin a stream are damage.
    EXPECT_EQ(decode(streams + "garbage", text), kErrBadData);
    // "BZh9" is a valid stream header, but a stream that begins without ending is still damage.
    EXPECT_EQ(decode(streams + "BZh9", text), kErrBadData);                    // a stream begun, never ended
    EXPECT_EQ(decode(streams.substr(0, streams.size() - 3), text), kErrBadData); // the last one cut short

    UnzipHarness h;
    TempDir dest;
    // The same rule applies when reading from an archive: the fixture's member has bytes after its
    // streams and must fail as bad data.
    EXPECT_FALSE(h.extractIndex(fixture("crafted_bzip2_streams_garbage.zip"), 0, dest.str()));
    EXPECT_EQ(h.unzip.ErrorCode, kErrBadData);
}

} // namespace
