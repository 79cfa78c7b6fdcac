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
    // Above the whole-member bound: compressed in parallel chunks, plain and
    // with either encryption (traditional takes its check byte from the
    // time; AES gets its keys with the first chunk and stays AE-1).
    TempDir dir;
    fs::path big = dir.path() / "big.txt";
    // 70u << 20 is 73,400,320 bytes of text plus 1,048,576 random bytes, 74,448,896 in all. The
    // random tail barely compresses, so staying under a third (24,816,298 bytes) depends on the
    // text deflating well.
    std::string data = textBytes(70u << 20, 7) + randomBytes(1u << 20, 8);
    writeFile(big, data);
    struct Case {
        const char *name;
        int32_t kind; // 0: no encryption
    };
    // The same source goes through all three cases, each into its own archive named after the
    // case.
    for (const Case &c : {Case{"plain", 0}, Case{"traditional", kavo::engine::kEncryptTraditional},
                          Case{"aes", kavo::engine::kEncryptAes256}}) {
        SCOPED_TRACE(c.name);
        ZipRun r;
        r.zip.Options = {TZipFlag::NoDirectoryNamesFlag};
        r.zip.CompFactor = 6;
        // Plain runs pass an empty password to the peer check and to extraction.
        const std::string password = c.kind ? "pw" : "";
        if (c.kind) {
            r.zip.ZipFormats = {TZipFormat::EncryptFlag};
            r.zip.EncryptKind = c.kind;
            r.zip.lpszEncryptCode().SetText("pw");
        }
        std::string archive = (dir.path() / (std::string(c.name) + ".zip")).string();
        ASSERT_TRUE(r.run(TZipFile::zaAdd, archive, itemList({big.string()}))) << r.zip.ErrorCode;
        EXPECT_LT(fs::file_size(archive), data.size() / 3);
        // The AES archive is checked with 7z and the password pw; the other two go through
        // peersReject.
        if (c.kind == kavo::engine::kEncryptAes256) {
            std::string log;
            EXPECT_EQ(shell("7z t -bd -ppw '" + archive + "'", &log), 0) << log;
        } else {
            EXPECT_EQ(peersReject(archive, password), "");
        }
        fs::path out = dir.path() / (std::string("x") + c.name);
        fs::create_directories(out);
        ASSERT_TRUE(extractAll(archive, out.string(), password));
        // The whole 74 MB is compared byte for byte, so any chunk boundary out of place shows.
        EXPECT_TRUE(readFile(out / "big.txt") == data);
    }
}

TEST(ZipBig, MoreThan65535MembersMakeAZip64Archive)
{
    TempDir dir;
    fs::path src = dir.path() / "many";
    fs::create_directories(src);
    // 65,600 members exceed 65,535, the most that the classic 16-bit member count can hold.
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
    // The raw bytes must contain the ZIP64 end-of-central-directory record and its locator,
    // identified by these signatures.
    EXPECT_NE(bytes.find(std::string("PK\x06\x06", 4)), std::string::npos);
    EXPECT_NE(bytes.find(std::string("PK\x06\x07", 4)), std::string::npos);
    EXPECT_EQ(peersReject(archive), "");
    std::string out;
    // Python's zipfile gives an independent count; its print adds the newline expected below.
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
    // (4 << 30) + 12345 is 4,294,979,641 bytes, which is 12,346 past the largest 32-bit size of
    // 4,294,967,295.
    const uint64_t size = (4ull << 30) + 12345;
    // Resizing the empty file fills it with zeros without writing them.
    fs::resize_file(big, size);
    ZipRun r;
    r.zip.Options = {TZipFlag::NoDirectoryNamesFlag};
    // The lowest level keeps deflating more than 4 GiB of zeros quick.
    r.zip.CompFactor = 1;
    std::string archive = (dir.path() / "huge.zip").string();
    ASSERT_TRUE(r.run(TZipFile::zaAdd, archive, itemList({big.string()}))) << r.zip.ErrorCode;
    std::string log;
    EXPECT_EQ(shell("unzip -tqq '" + archive + "'", &log), 0) << log;
    TUnzipFile unzip;
    unzip.lpszZipFile().SetText(archive.c_str());
    unzip.IndexofItem = 0;
    ASSERT_TRUE(unzip.Execute(TUnzipFile::uaItemByIndex));
    // Our reader must report the full 64-bit size, not a value cut to 32 bits.
    EXPECT_EQ(unzip.ItemInfo()->uncompressedSizeFull(), size);
}

TEST(ZipBig, AnAesMemberBeyond4GiBGetsZip64Sizes)
{
    // 5 GiB of a sparse file: ZIP64 sizes in the descriptor and the central
    // directory around AES data, read back by 7-Zip and by our reader.
    TempDir dir;
    fs::path big = dir.path() / "huge.img";
    {
        FILE *f = fopen(big.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fclose(f);
    }
    // 5 << 30 is 5,368,709,120 bytes.
    const uint64_t size = 5ull << 30;
    fs::resize_file(big, size);
    ZipRun r;
    r.zip.Options = {TZipFlag::NoDirectoryNamesFlag};
    r.zip.CompFactor = 1;
    r.zip.ZipFormats = {TZipFormat::EncryptFlag};
    r.zip.EncryptKind = kavo::engine::kEncryptAes256;
    r.zip.lpszEncryptCode().SetText("pw");
    std::string archive = (dir.path() / "huge.zip").string();
    ASSERT_TRUE(r.run(TZipFile::zaAdd, archive, itemList({big.string()}))) << r.zip.ErrorCode;
    std::string log;
    EXPECT_EQ(shell("7z t -bd -ppw '" + archive + "'", &log), 0) << log;
    TUnzipFile unzip;
    unzip.lpszZipFile().SetText(archive.c_str());
    unzip.IndexofItem = 0;
    ASSERT_TRUE(unzip.Execute(TUnzipFile::uaItemByIndex));
    EXPECT_EQ(unzip.ItemInfo()->uncompressedSizeFull(), size);
    // The member must carry both the AES and the ZIP64 flags.
    EXPECT_TRUE(unzip.ItemInfo()->memberFlags & kavo::engine::kItemAes);
    EXPECT_TRUE(unzip.ItemInfo()->memberFlags & kavo::engine::kItemZip64);
    // With TestFlag and the pattern "*", every member is decrypted and checked without writing a
    // file.
    unzip.lpszFileSpec().SetText("*");
    unzip.Options = {TUnzipFlag::TestFlag, TUnzipFlag::DecryptFlag};
    unzip.lpszDecryptCode().SetText("pw");
    EXPECT_TRUE(unzip.Execute(TUnzipFile::uaExtract)) << unzip.ErrorCode;
}
