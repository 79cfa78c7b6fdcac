// The pieces of streaming extraction on their own: deflate inflated in
// pieces of any size, and a stored member copied by the kernel.
#include "engine/EngineContract.h"
#include "platform/core/UniqueFd.h"
#include "tests/common/TempDir.h"
#include "zipcore/unzip/StoredCopy.h"
#include "zipcore/unzip/StreamInflate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string>
#include <vector>
#include <unistd.h>
#include <zlib.h>

using namespace kavo::engine;
using namespace kavo::unzip;

namespace {

// Text with repeats near and far, and random stretches: every block type.
std::string sampleData(size_t size)
{
    std::mt19937 rng(5);
    std::string s;
    while (s.size() < size) {
        if (rng() % 4 == 0) {
            for (int i = 0; i < 3000; ++i)
                s += static_cast<char>(rng());
        } else {
            s += "line " + std::to_string(rng() % 500) + " of the sample text\n";
        }
    }
    s.resize(size);
    return s;
}

std::string rawDeflate(const std::string &data, int level)
{
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Hands the data over in pieces of a fixed size.
class PieceInput : public PackedInput {
public:
    PieceInput(const std::string &data, size_t piece) : m_data(data), m_piece(piece) {}
    bool next(const uint8_t *&p, size_t &n, int32_t &) override
    {
        n = std::min(m_piece, m_data.size() - m_at);
        p = reinterpret_cast<const uint8_t *>(m_data.data()) + m_at;
        m_at += n;
        return true;
    }

private:
    const std::string &m_data;
    size_t m_piece;
    size_t m_at = 0;
};

class Collect : public UnpackedOutput {
public:
    int32_t put(const uint8_t *data, size_t n) override
    {
        m_data.append(reinterpret_cast<const char *>(data), n);
        return kOk;
    }
    std::string m_data;
};

} // namespace

TEST(StreamInflate, AnyPieceSizeGivesTheSameBytes)
{
    const std::string data = sampleData(3u << 20);
    for (int level : {0, 1, 9}) {
        const std::string packed = rawDeflate(data, level);
        for (size_t piece : {size_t(1), size_t(7), size_t(4096), size_t(1) << 20}) {
            if (piece == 1 && packed.size() > (1u << 20))
                continue; // a byte at a time through the stored level takes long for nothing new
            SCOPED_TRACE("level " + std::to_string(level) + ", pieces of " + std::to_string(piece));
            PieceInput in(packed, piece);
            Collect out;
            ASSERT_EQ(inflateStream(in, out, MemberShape{data.size()}), kOk);
            EXPECT_TRUE(out.m_data == data);
        }
    }
}

TEST(StreamInflate, DataCutShortOrDamagedIsBadData)
{
    const std::string data = sampleData(600000);
    const std::string packed = rawDeflate(data, 6);
    // Cut at the start, inside the first block, just before the end.
    for (size_t keep : {size_t(0), size_t(1), packed.size() / 3, packed.size() - 1}) {
        SCOPED_TRACE("kept " + std::to_string(keep));
        const std::string cut = packed.substr(0, keep);
        PieceInput in(cut, 4096);
        Collect out;
        EXPECT_EQ(inflateStream(in, out, MemberShape{data.size()}), kErrBadData);
    }
    // A reserved block type (11) in the first header.
    std::string damaged = packed;
    damaged[0] = static_cast<char>(damaged[0] | 0x06);
    PieceInput in(damaged, 4096);
    Collect out;
    EXPECT_EQ(inflateStream(in, out, MemberShape{data.size()}), kErrBadData);
}

TEST(StreamInflate, BytesAfterTheStreamAreLeftAlone)
{
    const std::string data = sampleData(10000);
    const std::string packed = rawDeflate(data, 6) + std::string(5000, '\xff');
    PieceInput in(packed, 1000);
    Collect out;
    ASSERT_EQ(inflateStream(in, out, MemberShape{data.size()}), kOk);
    EXPECT_TRUE(out.m_data == data);
}

namespace {

std::string readAll(int fd)
{
    std::string s;
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t n = pread(fd, buffer, sizeof buffer, at);
        if (n <= 0)
            return s;
        s.append(buffer, static_cast<size_t>(n));
        at += n;
    }
}

} // namespace

// Where the file system shares blocks (run with TMPDIR on XFS or btrfs) the
// kernel copies an aligned member and the CRC is the member's; anywhere else,
// and for a member off the block boundary, nothing is written and the caller
// streams instead.
TEST(StoredCopy, SharesBlocksWhereItCanAndWritesNothingWhereItCannot)
{
    kavo::test::TempDir dir;
    const std::string data = sampleData(1u << 20);
    const std::string archive = (dir.path() / "a.zip").string();
    {
        const std::string bytes = std::string(4096, 'h') + data + std::string(100, 't');
        FILE *f = fopen(archive.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    const kavo::platform::UniqueFd from(open(archive.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_GE(from.get(), 0);
    const uLong expected = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(data.data()),
                                 static_cast<uInt>(data.size()));
    int file = 0;
    auto copy = [&](uint64_t offset, uint64_t length, int32_t &err, uint32_t &crc, std::string &written) {
        const std::string name = (dir.path() / ("out" + std::to_string(file++))).string();
        const kavo::platform::UniqueFd to(open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        StoredCopyJob job;
        job.from = from.get();
        job.offset = offset;
        job.length = length;
        job.to = to.get();
        const bool ran = copyStored(job, err, crc);
        written = readAll(to.get());
        return ran;
    };
    int32_t err = kOk;
    uint32_t crc = 0;
    std::string written;
    if (copy(4096, data.size(), err, crc, written)) {
        EXPECT_EQ(err, kOk);
        EXPECT_EQ(crc, expected);
        EXPECT_TRUE(written == data);
        // A member that runs past the end of the archive (it shrank).
        copy(4096, data.size() + 4096, err, crc, written);
        EXPECT_EQ(err, kErrBadData);
    } else {
        EXPECT_EQ(written, "");
    }
    EXPECT_FALSE(copy(4095, data.size(), err, crc, written));
    EXPECT_EQ(written, "");
}
