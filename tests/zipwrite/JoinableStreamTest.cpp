// Pieces deflated on their own by libdeflate join into one stream that zlib
// inflates back exactly; malformed streams are refused, not patched.
#include "zipcore/write/JoinableStream.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

using kavo::zipwrite::ByteBuffer;
using kavo::zipwrite::FinalBlock;
using kavo::zipwrite::findFinalBlock;
using kavo::zipwrite::makeJoinable;

namespace {

std::string sampleData(const std::string &kind, size_t size)
{
    // A fixed seed makes each kind and size give the same bytes on every run. An unknown kind
    // falls through to mixed.
    std::mt19937 rng(7);
    std::string out;
    out.reserve(size);
    while (out.size() < size) {
        if (kind == "zeros") {
            out.push_back('\0');
        } else if (kind == "random") {
            out.push_back(static_cast<char>(rng()));
        } else if (kind == "text") {
            out += "line " + std::to_string(rng() % 5000) + " of some text that repeats now and then\n";
        } else { // mixed: runs of text, noise and zeros
            // A run of 1 to 3000 bytes in which about a third are random and the rest cycle
            // through a 7-character pattern that includes two NUL bytes.
            const size_t run = 1 + rng() % 3000;
            for (size_t i = 0; i < run; ++i)
                out.push_back(rng() % 3 == 0 ? static_cast<char>(rng()) : "abcab\0\0"[i % 7]);
        }
    }
    // The last line or run usually overshoots, so the result is cut to exactly size.
    out.resize(size);
    return out;
}

ByteBuffer deflatePiece(libdeflate_compressor *c, const char *data, size_t n)
{
    // Raw DEFLATE with no header. The buffer is sized to libdeflate's bound and shrunk to the
    // bytes written; 0 means failure, which leaves the piece empty.
    ByteBuffer out(libdeflate_deflate_compress_bound(c, n));
    out.resize(libdeflate_deflate_compress(c, data, n, out.data(), out.size()));
    return out;
}

std::string inflateAll(const ByteBuffer &stream, size_t expected)
{
    // The 16 spare bytes let a stream that inflates slightly longer than expected come back longer
    // and fail the comparison.
    std::string out(expected + 16, '\0');
    z_stream z{};
    // Negative window bits select raw DEFLATE with a 32 KiB window, matching libdeflate's output.
    EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
    z.next_in = const_cast<Bytef *>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(z.avail_in, 0u); // the stream ends where the last piece ends
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

struct JoinCase {
    const char *kind;
    size_t size, piece;
    int level;
};

class Join : public testing::TestWithParam<JoinCase> {};

TEST_P(Join, PiecesInflateAsOneStream)
{
    const JoinCase &c = GetParam();
    const std::string data = sampleData(c.kind, c.size);
    libdeflate_compressor *compressor = libdeflate_alloc_compressor(c.level);
    ByteBuffer joined;
    // Every piece except the last is made joinable; the last keeps its final block, so the joined
    // stream still ends.
    for (size_t at = 0; at < data.size(); at += c.piece) {
        const size_t n = std::min(c.piece, data.size() - at);
        ByteBuffer piece = deflatePiece(compressor, data.data() + at, n);
        ASSERT_FALSE(piece.empty());
        if (at + n < data.size()) {
            ASSERT_TRUE(makeJoinable(piece)) << "piece at " << at;
        }
        joined.insert(joined.end(), piece.begin(), piece.end());
    }
    libdeflate_free_compressor(compressor);
    EXPECT_TRUE(inflateAll(joined, data.size()) == data);
}

// Small pieces come out as fixed-code blocks, random data as stored blocks,
// large ones as several dynamic blocks; every bit position of the end occurs.
INSTANTIATE_TEST_SUITE_P(Table, Join,
                         testing::Values(JoinCase{"text", 3u << 20, 1u << 20, 6},
                                         JoinCase{"text", 200000, 37, 6},
                                         JoinCase{"text", 100000, 1, 1},
                                         JoinCase{"mixed", 2u << 20, 300000, 9},
                                         JoinCase{"mixed", 1u << 20, 65536, 12},
                                         JoinCase{"random", 1u << 20, 100000, 6},
                                         JoinCase{"zeros", 1u << 20, 400000, 6}));

TEST(Join, MalformedStreamsAreRefusedUntouched)
{
    const std::string data = sampleData("text", 50000);
    libdeflate_compressor *compressor = libdeflate_alloc_compressor(6);
    const ByteBuffer good = deflatePiece(compressor, data.data(), data.size());
    libdeflate_free_compressor(compressor);
    FinalBlock block;
    // The undamaged stream must parse first, so the later refusals come from the damage alone.
    ASSERT_TRUE(findFinalBlock(good.data(), good.size(), block));

    ByteBuffer truncated(good.begin(), good.end() - 2);
    ByteBuffer trailing = good;
    trailing.push_back(0);
    ByteBuffer badType = good;
    // Sets both block-type bits of the first block header, giving the reserved type 3.
    badType[0] |= 6; // block type 3
    for (ByteBuffer *bad : {&truncated, &trailing, &badType}) {
        const ByteBuffer before = *bad;
        EXPECT_FALSE(makeJoinable(*bad));
        // A refused buffer must come back byte for byte as it went in.
        EXPECT_TRUE(*bad == before);
    }
    ByteBuffer empty;
    EXPECT_FALSE(makeJoinable(empty));
}

} // namespace
