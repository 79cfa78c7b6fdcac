// A member beyond 4 GiB extracts and tests in one stream: sizes, offsets and
// the CRC stay exact past 32 bits.
#include "tests/common/TempDir.h"
#include "tests/zipcore/UnzipHarness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>
#include <zlib.h>

using namespace kavo::test;
namespace fs = std::filesystem;

namespace {

// CRC-32 and size of a file, read in pieces.
bool crcOfFile(const fs::path &path, uLong &crc, uint64_t &size)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::vector<unsigned char> buffer(1u << 20);
    crc = crc32(0, nullptr, 0);
    size = 0;
    for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), f)) > 0; size += n)
        crc = crc32(crc, buffer.data(), static_cast<uInt>(n));
    fclose(f);
    return true;
}

} // namespace

TEST(BigMember, Beyond4GiBExtractsAndTestsExactly)
{
    // A sparse file of zeros, cheap to store and to deflate, with marks at
    // the start, across the 4 GiB line and at the end, so a piece written at
    // the wrong place or a size cut to 32 bits changes the CRC.
    TempDir dir;
    const fs::path source = dir.path() / "huge.img";
    const uint64_t size = (4ull << 30) + 12345;
    {
        FILE *f = fopen(source.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fclose(f);
    }
    fs::resize_file(source, size);
    for (const uint64_t at : {uint64_t(0), uint64_t((4ull << 30) - 3), uint64_t(size - 5)}) {
        FILE *f = fopen(source.c_str(), "r+");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(fseeko(f, static_cast<off_t>(at), SEEK_SET), 0);
        fputs("mark", f);
        fclose(f);
    }
    uLong expectedCrc = 0;
    uint64_t sourceSize = 0;
    ASSERT_TRUE(crcOfFile(source, expectedCrc, sourceSize));
    ASSERT_EQ(sourceSize, size);

    const std::string archive = (dir.path() / "huge.zip").string();
    ASSERT_EQ(run("zip -q -1 huge.zip huge.img", dir.path()), 0);
    fs::remove(source); // a full copy would need 4 GiB more of the disk

    UnzipHarness h;
    const auto items = h.list(archive);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].uncompressedSizeFull(), size);
    // The record is packed: its fields are read by value, never bound to a reference.
    const uint32_t listedCrc = items[0].crc32;
    const unsigned listedMethod = items[0].method;
    EXPECT_EQ(listedCrc, expectedCrc);
    EXPECT_EQ(listedMethod, 8u);

    EXPECT_TRUE(h.testIndex(archive, 0)) << h.unzip.ErrorCode;

    const fs::path out = dir.path() / "out";
    fs::create_directories(out);
    ASSERT_TRUE(h.extractIndex(archive, 0, out.string())) << h.unzip.ErrorCode;
    uLong crc = 0;
    uint64_t written = 0;
    ASSERT_TRUE(crcOfFile(out / "huge.img", crc, written));
    EXPECT_EQ(written, size);
    EXPECT_EQ(crc, expectedCrc);
}
