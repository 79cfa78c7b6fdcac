// Archives past the classic limits: members above the whole-member bound,
// more than 65,535 members, a member beyond 4 GiB.
#include "tests/common/TempDir.h"
#include "tests/zipwrite/ZipTestKit.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace kavo::test;
namespace fs = std::filesystem;

TEST(ZipBig, LargeMembersGoInChunksAndStayExact)
{
    // Above the whole-member bound: compressed in parallel chunks, with and
    // without a password (the check byte then comes from the time).
    TempDir dir;
    fs::path big = dir.path() / "big.txt";
    std::string data = textBytes(70u << 20, 7) + randomBytes(1u << 20, 8);
    writeFile(big, data);
    for (bool encrypt : {false, true}) {
        SCOPED_TRACE(encrypt ? "encrypted" : "plain");
        ZipRun r;
        r.zip.Options = {TZipFlag::NoDirectoryNamesFlag};
        r.zip.CompFactor = 6;
        if (encrypt) {
            r.zip.ZipFormats = {TZipFormat::EncryptFlag};
            r.zip.lpszEncryptCode().SetText("pw");
        }
        std::string archive = (dir.path() / (encrypt ? "e.zip" : "p.zip")).string();
        ASSERT_TRUE(r.run(TZipFile::zaAdd, archive, itemList({big.string()}))) << r.zip.ErrorCode;
        EXPECT_LT(fs::file_size(archive), data.size() / 3);
        EXPECT_EQ(peersReject(archive, encrypt ? "pw" : ""), "");
        fs::path out = dir.path() / (encrypt ? "xe" : "xp");
        fs::create_directories(out);
        ASSERT_TRUE(extractAll(archive, out.string(), encrypt ? "pw" : ""));
        EXPECT_TRUE(readFile(out / "big.txt") == data);
    }
}

TEST(ZipBig, MoreThan65535MembersMakeAZip64Archive)
{
    TempDir dir;
    fs::path src = dir.path() / "many";
    fs::create_directories(src);
    const int count = 65600;
    for (int i = 0; i < count; ++i) {
        FILE *f = fopen((src / ("f" + std::to_string(i))).c_str(), "w");
        ASSERT_NE(f, nullptr);
        fprintf(f, "%d\n", i);
        fclose(f);
    }
    ZipRun r;
    r.zip.Options = {TZipFlag::RecurseFlag, TZipFlag::NoDirectoryNamesFlag};
    std::string archive = (dir.path() / "many.zip").string();
    ASSERT_TRUE(r.run(TZipFile::zaAdd, archive, itemList({src.string() + "/*.*"}))) << r.zip.ErrorCode;
    std::string bytes = readFile(archive);
    EXPECT_NE(bytes.find(std::string("PK\x06\x06", 4)), std::string::npos);
    EXPECT_NE(bytes.find(std::string("PK\x06\x07", 4)), std::string::npos);
    EXPECT_EQ(peersReject(archive), "");
    std::string out;
    shell("python3 -c \"import zipfile,sys;print(len(zipfile.ZipFile(sys.argv[1]).infolist()))\" '" + archive + "'",
          &out);
    EXPECT_EQ(out, std::to_string(count) + "\n");
    EXPECT_EQ(listMembers(archive).size(), size_t(count));
}

TEST(ZipBig, AMemberBeyond4GiBGetsZip64Sizes)
{
    // A sparse file: 4 GiB and a little more of zeros, cheap to read and to deflate.
    TempDir dir;
    fs::path big = dir.path() / "huge.img";
    {
        FILE *f = fopen(big.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fclose(f);
    }
    const uint64_t size = (4ull << 30) + 12345;
    fs::resize_file(big, size);
    ZipRun r;
    r.zip.Options = {TZipFlag::NoDirectoryNamesFlag};
    r.zip.CompFactor = 1;
    std::string archive = (dir.path() / "huge.zip").string();
    ASSERT_TRUE(r.run(TZipFile::zaAdd, archive, itemList({big.string()}))) << r.zip.ErrorCode;
    std::string log;
    EXPECT_EQ(shell("unzip -tqq '" + archive + "'", &log), 0) << log;
    TUnzipFile unzip;
    unzip.lpszZipFile().SetText(archive.c_str());
    unzip.IndexofItem = 0;
    ASSERT_TRUE(unzip.Execute(TUnzipFile::uaItemByIndex));
    EXPECT_EQ(unzip.ItemInfo()->uncompressedSizeFull(), size);
}
